/*
 * Gives the scene tests a device table loaded from a small setup, with the OpenGL calls recorded
 * instead of drawn. load() has to be called by the test itself: it writes the setup, opens the
 * link on that folder and builds the textures before the loader fills the table from them. The
 * loader's device requests are collected as ids and not sent.
 */
#pragma once

#include "apps/view3d/devicetable.h"
#include "apps/view3d/sceneloader.h"
#include "apps/view3d/scenetextures.h"
#include "shared/link/zvfe.h"
#include "shared/render3d/glrecorder.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/view3d/viewplant.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewtest {

// A plant PC with a setup and the scene loaded through the call recorder.
class SceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void load(const std::vector<Node>& nodes) {
        writeSetup(dir.dataDir(), nodes);
        ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Viewer));
        textures = BuildTextures(gl);
        SceneLoader loader(link, gl, table, textures,
                           [this](uint16_t id) { requested.push_back(id); });
        ASSERT_TRUE(loader.LoadDevices(true, counter));
    }

    TestDataDir dir;
    TZVFE link;
    GlRecorder gl;
    DeviceTable table;
    TextureSlots textures{};
    uint16_t counter = 0;
    std::vector<uint16_t> requested;
};

} // namespace viewtest
