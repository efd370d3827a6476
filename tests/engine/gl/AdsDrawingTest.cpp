// An advert's picture comes from the assets of the world that shows it: two
// worlds with different folders never show each other's creative, however
// often the same path is asked for.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/assets/Texture.h"
#include "engine/gl/AdsDrawing.h"
#include "engine/scene/Assets.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

using namespace SceneTests;

namespace {

void WriteCreative(const AssetFolder& folder, unsigned char red) {
    const unsigned char pixel[4] = {red, 0, 0, 255};
    std::filesystem::create_directories(folder.Path() / "ads");
    ASSERT_NE(stbi_write_png((folder.Path() / "ads/cover.png").c_str(), 1, 1, 4, pixel, 4), 0);
}

} // namespace

TEST(AdCreatives, EachWorldShowsItsOwnFoldersPictureAndKeepsItOnceSeen) {
    AssetFolder a, b;
    WriteCreative(a, 10);
    WriteCreative(b, 200);
    Engine::World first, second;
    Engine::Assets::Of(first).SetRoot(a.Path().string());
    Engine::Assets::Of(second).SetRoot(b.Path().string());
    Engine::AdCreatives firstShows(Engine::Assets::Of(first)), secondShows(Engine::Assets::Of(second));

    const Engine::Texture* inFirst = firstShows.Picture("ads/cover.png");
    const Engine::Texture* inSecond = secondShows.Picture("ads/cover.png");
    ASSERT_TRUE(inFirst && inSecond);
    EXPECT_EQ(inFirst->rgba.at(0), 10);
    EXPECT_EQ(inSecond->rgba.at(0), 200) << "the same path, from the second world's own folder";

    Engine::Assets::Of(first).SetRoot(b.Path().string()); // a scene change may empty the cache
    EXPECT_EQ(firstShows.Picture("ads/cover.png"), inFirst) << "a creative once seen is not read again";
    EXPECT_EQ(firstShows.Picture("ads/missing.png"), nullptr);
}
