// Registers every type the game's content may name, so scenes, prefabs and databases can author them.
#pragma once

namespace vh {

class ContentRegistry;

// Every game subsystem's types, after the platform's. Call once on a fresh registry.
void RegisterGameTypes(ContentRegistry& registry);
// The default registry with the platform's and the game's types, registered on first use.
ContentRegistry& GameContentRegistry();

void RegisterCoreTypes(ContentRegistry& registry);
void RegisterUnitTypes(ContentRegistry& registry);
void RegisterWaveTypes(ContentRegistry& registry);
void RegisterBuildingTypes(ContentRegistry& registry);
void RegisterPowerTypes(ContentRegistry& registry);
void RegisterFPSTypes(ContentRegistry& registry);
void RegisterServiceTypes(ContentRegistry& registry);
void RegisterUITypes(ContentRegistry& registry);
void RegisterPresentationTypes(ContentRegistry& registry);
void RegisterMetaTypes(ContentRegistry& registry);

} // namespace vh
