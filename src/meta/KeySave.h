// Names of the save store's keys, and the upgrade-level keys in the order the first start writes them.
#pragma once

#include <array>

namespace vh {

namespace KeySave {
// The string, not the constant's name, identifies the saved value, so changing a string leaves
// what was saved under the old one unread. Gift and slot-machine payouts go to the ledger under
// kGearCurrency, not to this key.
inline constexpr const char* KeyGear = "Gear";
inline constexpr const char* KeyAds = "Ads";
inline constexpr const char* KeyTutorial = "Tutorial";
inline constexpr const char* KeydayCurrent = "KeydayCurrent";
// A bool that GiftControl sets once the first gift is collected; a missing key counts as not
// collected.
inline constexpr const char* KeyFirstPlay = "KeyFirstPlay";
// The time of the last collection. GiftControl measures the next gift from it and treats a current
// time before it as an error.
inline constexpr const char* KeyLastDay = "KeyLastDay";
// A bool set when the clock was found behind KeyLastDay; it brings the error canvas back at each
// later start of GiftControl.
inline constexpr const char* KeyHack = "KeyHack";
inline constexpr const char* KeyHighScore = "KeyHighScore";

// A new upgrade key also needs its place in kUpgradeKeys and a higher array size there. With too
// small a size the array does not compile; with too large a one the spare entries are null
// pointers.
inline constexpr const char* KeyGunJetRange = "GunJetRange";
inline constexpr const char* KeyGunJetDamage = "GunJetDamage";
inline constexpr const char* KeyGunJetCooldown = "GunJetCooldown";
// The spelling is part of the saved name, here and in the other families.
inline constexpr const char* KeyGunJetCrift = "GunJetCrift";
inline constexpr const char* KeyGunJetStun = "GunJetStun";
// This family has four keys: Cooldown comes before Damage, and Time stands where the others have
// Crift and Stun.
inline constexpr const char* KeySlowRange = "SlowRange";
inline constexpr const char* KeySlowCooldown = "SlowCooldown";
inline constexpr const char* KeySlowDamage = "SlowDamage";
inline constexpr const char* KeySlowTime = "SlowTime";
inline constexpr const char* KeyCannonRange = "CannonRange";
inline constexpr const char* KeyCannonDamage = "CannonDamage";
inline constexpr const char* KeyCannonCooldown = "CannonCooldown";
inline constexpr const char* KeyCannonCrift = "CannonCrift";
inline constexpr const char* KeyCannonStun = "CannonStun";
inline constexpr const char* KeyLaserRange = "LaserRange";
inline constexpr const char* KeyLaserDamage = "LaserDamage";
// Only the constant has the extra A; the saved name follows the same pattern as its siblings.
inline constexpr const char* KeyALaserCooldown = "LaserCooldown";
inline constexpr const char* KeyLaserCrift = "LaserCrift";
inline constexpr const char* KeyLaserStun = "LaserStun";
inline constexpr const char* KeyBombRange = "BombRange";
inline constexpr const char* KeyBombDamage = "BombDamage";
inline constexpr const char* KeyBombCooldown = "BombCooldown";
inline constexpr const char* KeyBombCrift = "BombCrift";
inline constexpr const char* KeyBombStun = "BombStun";
inline constexpr const char* KeySunrayRange = "SunrayRange";
inline constexpr const char* KeySunrayDamage = "SunrayDamage";
inline constexpr const char* KeySunrayCooldown = "SunrayCooldown";
inline constexpr const char* KeySunrayCrift = "SunrayCrift";
inline constexpr const char* KeySunrayStun = "SunrayStun";
inline constexpr const char* KeyBeamRange = "BeamRange";
inline constexpr const char* KeyBeamDamage = "BeamDamage";
inline constexpr const char* KeyBeamCooldown = "BeamCooldown";
inline constexpr const char* KeyBeamCrift = "BeamCrift";
inline constexpr const char* KeyBeamStun = "BeamStun";
// Four keys again, without a Crift one. Six families of five and two of four make the 38 entries
// of kUpgradeKeys.
inline constexpr const char* KeyAtomRange = "AtomRange";
inline constexpr const char* KeyAtomDamage = "AtomDamage";
inline constexpr const char* KeyAtomCooldown = "AtomCooldown";
inline constexpr const char* KeyAtomStun = "AtomStun";

// Family by family (GunJet, Slow, Cannon, Laser, Bomb, Sunray, Beam, Atom), each in its stat order.
inline constexpr std::array<const char*, 38> kUpgradeKeys = {
    KeyGunJetRange,  KeyGunJetDamage, KeyGunJetCooldown, KeyGunJetCrift,  KeyGunJetStun,     KeySlowRange,
    KeySlowCooldown, KeySlowDamage,   KeySlowTime,       KeyCannonRange,  KeyCannonDamage,   KeyCannonCooldown,
    KeyCannonCrift,  KeyCannonStun,   KeyLaserRange,     KeyLaserDamage,  KeyALaserCooldown, KeyLaserCrift,
    KeyLaserStun,    KeyBombRange,    KeyBombDamage,     KeyBombCooldown, KeyBombCrift,      KeyBombStun,
    KeySunrayRange,  KeySunrayDamage, KeySunrayCooldown, KeySunrayCrift,  KeySunrayStun,     KeyBeamRange,
    KeyBeamDamage,   KeyBeamCooldown, KeyBeamCrift,      KeyBeamStun,     KeyAtomRange,      KeyAtomDamage,
    KeyAtomCooldown, KeyAtomStun};
} // namespace KeySave

// The currency the menus call gears.
inline constexpr const char* kGearCurrency = "coins";

} // namespace vh
