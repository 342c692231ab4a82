#pragma once
// A hidden 1024 x 768 device with the game's whole "Content" group loaded
// from data/zelkor.dat and data/zelkor.def, as the game loads it; or, at a
// detail of 2, the device drawing as on a display twice the picture's size
// (a back buffer of 2048 x 1536) with the double-detail set of data/2x.

#include <gtest/gtest.h>

#include <string>

#include "assets/AssetDb.h"
#include "render/GfxLoader.h"
#include "tests/gfx/DrawingFixture.h"
#include "tests/support/BuildPaths.h"

namespace zelkor::testing_support {

class GameContentTest : public DeviceTest {
protected:
    static constexpr int W = 1024, H = 768;

    explicit GameContentTest(int detail = 1) : DeviceTest(W, H), detail_(detail) {}

    void SetUp() override {
        if (detail_ > 1) {
            device.SetSharp(true);
            device.SetShownSize(W * detail_, H * detail_);
            images.SetMipMappping(true);
        }
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(device.Device().DetailScale(), detail_);
        loader.SetImages(&images);
        loader.SetFonts(&fonts);
        loader.SetArchive(&archive);
        loader.SetPublisher(&device);
        loader.SetXMLDescFile(std::string(ZELKOR_DATA_DIR) + (detail_ > 1 ? "/2x/zelkor.def" : "/zelkor.def"));
        archive.SetPassword("qzmb");
        archive.SetOpenMode(TOpenModes::opReadOnly);
        ASSERT_TRUE(loader.Load("Content"));
        for (const std::string& problem : loader.Problems()) ADD_FAILURE() << problem;
    }

    int Detail() const { return detail_; }

    TAssetDb archive;
    TGfxLoader loader;

private:
    int detail_;
};

} // namespace zelkor::testing_support
