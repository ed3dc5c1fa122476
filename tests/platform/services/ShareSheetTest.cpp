// Share to file: a PNG and its text under a generated name in the pictures folder; bad pictures refused.
#include "platform/services/ShareSheet.h"

#include "../store/StoreTestSupport.h"
#include "platform/Log.h"

#include <fstream>
#include <regex>

namespace vh {
namespace {

using test::ScratchFolder;

// Fills three bytes for each pixel, so a 4 by 3 picture gets 36. Byte i holds i * 7 cut to eight
// bits: byte 36 is 252 and byte 37 of a larger picture would be 259 - 256 = 3. A width or height
// of 0 gives no bytes.
ShareRequest Picture(int width, int height) {
    ShareRequest request{"Share Text", "Vornhald", "Sample Text", width, height, {}};
    for (int i = 0; i < width * height * 3; ++i)
        request.rgb.push_back(static_cast<uint8_t>(i * 7));
    return request;
}

// A file that cannot be opened reads as an empty string, so a missing picture or text shows up as
// a failed comparison.
std::string ReadSharedFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShareSheetTest, SavesThePictureAndTextUnderNewNames) {
    ScratchFolder folder;
    // The variable is set before the sheet is built and cleared after both pictures are saved, so
    // it holds at whichever of these steps the folder is looked up.
    setenv("XDG_PICTURES_DIR", (folder / "Pictures").c_str(), 1);
    FileShareSheet sheet;
    LogCapture log;
    std::vector<std::filesystem::path> saved;
    // Two shares in quick succession can get the same digits in their names. The pattern below
    // therefore allows a further number before .png, and the two paths must differ.
    for (int i = 0; i < 2; ++i) {
        auto path = sheet.ShareImage(Picture(4, 3));
        ASSERT_FALSE(path.IsError()) << path.GetError().message;
        saved.push_back(path.Value());
    }
    unsetenv("XDG_PICTURES_DIR");

    EXPECT_NE(saved[0], saved[1]);
    for (const auto& path : saved) {
        EXPECT_EQ(path.parent_path(), folder / "Pictures");
        EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(vornhald-\d{8}-\d{6}(-\d+)?\.png)")))
            << path;
        // The first eight bytes are the PNG signature, which shows that an encoded picture was
        // written and not the raw pixels.
        EXPECT_EQ(ReadSharedFile(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        std::filesystem::path text = path;
        // The text file shares the picture's name apart from the extension, so the pair can be
        // matched up. It holds the caption and the message on a line each.
        text.replace_extension(".txt");
        EXPECT_EQ(ReadSharedFile(text), "Share Text\nVornhald\n");
    }
}

TEST(ShareSheetTest, TheCallerCannotChooseThePath) {
    ScratchFolder folder;
    FileShareSheet sheet(folder / "pics");
    ShareRequest request = Picture(1, 1);
    // Both texts look like paths out of the folder, yet the parent of the saved file must stay the
    // folder given to the constructor.
    request.caption = "../../escape";
    request.message = "/etc/passwd";
    auto path = sheet.ShareImage(request);
    ASSERT_FALSE(path.IsError());
    EXPECT_EQ(path.Value().parent_path(), folder / "pics");
}

TEST(ShareSheetTest, ABadPictureIsRefused) {
    ScratchFolder folder;
    FileShareSheet sheet(folder.path());
    // A 4 by 4 picture needs 48 bytes; with one taken off, 47 no longer match the stated size.
    ShareRequest tooShort = Picture(4, 4);
    tooShort.rgb.pop_back();
    const ShareRequest cases[] = {Picture(0, 4), Picture(4, 0), tooShort};
    for (const ShareRequest& request : cases)
        EXPECT_TRUE(sheet.ShareImage(request).IsError());
    // Refusal has to come before anything is created, so not even an empty or partial file may be
    // left.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace vh
