// Real devices drawn by Mesa into an offscreen framebuffer: a small plant and one picture of
// every device type, saved as PNG files, with a few pixels checked.

#include "shared/model/deviceid.h"
#include "shared/render3d/defaultpictures.h"
#include "shared/render3d/labelpicture.h"
#include "shared/render3d/realglsink.h"
#include "shared/render3d/texturesize.h"
#include "shared/render3d/zvgfx300device.h"
#include "tests/render3d/rendertestsupport.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Size of the framebuffer in pixels. The viewport, the aspect ratio of the camera and the flipping
// of rows in pixelOf all use it, so they have to agree.
constexpr int width = 800;
constexpr int height = 500;

// Gives each test a GL context without a window, a framebuffer to draw into and the pictures the
// devices bind. Tests add devices, call drawScene, and then save the result to look at its pixels.
class Smoke : public ::testing::Test {
  protected:
    void SetUp() override {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        // Display lists, the matrix stacks and the fixed lighting used below do not exist in a
        // core profile.
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        QOpenGLFramebufferObjectFormat fboFormat;
        // The framebuffer needs a depth buffer of its own, as the one of the surface is not used
        // while it is bound. Without it the depth test would have no effect and the drawing order
        // would decide what is seen.
        fboFormat.setAttachment(QOpenGLFramebufferObject::Depth);
        fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
        ASSERT_TRUE(fbo->bind());
        // Made only now, since the texture uploads that follow need a current context.
        gl = std::make_unique<RealGlSink>();
        textures[slot::panel] = gl->makeTexture(defaultpictures::panel());
        // The digits fill slots 0 to 9, so a slot number is also the digit it shows. Slots that
        // get no picture stay 0.
        for (int d = 0; d < 10; ++d)
            textures[d] = gl->makeTexture(defaultpictures::word(QString::number(d)));
        for (int b = 0; b < 5; ++b)
            textures[slot::blower + b] = gl->makeTexture(defaultpictures::blower(b));
        textures[slot::zoneError] = gl->makeTexture(defaultpictures::black());
        for (int s = 0; s < 10; ++s)
            textures[slot::zoneState + s] = gl->makeTexture(defaultpictures::zoneStateWord(s));
        textures[slot::dashes] = gl->makeTexture(defaultpictures::dashes());
    }

    void TearDown() override {
        // The devices hold a reference to the sink, so they go first. The sink and the framebuffer
        // follow while the context is still current, as their GL objects belong to it.
        devices.clear();
        gl.reset();
        fbo.reset();
        context.doneCurrent();
    }

    // Adds a device of zone 1 at x scene units. The returned reference stays valid when more
    // devices are added, because the vector holds pointers, and ends when the device is destroyed.
    TZVGfx300Device& add(uint8_t address, uint8_t typ, double x, const zvZone& zone = {},
                         uint8_t oben = 0) {
        auto device = std::make_unique<TZVGfx300Device>(*gl);
        device->setdbdir(data.dataDir());
        for (int s = 0; s < 32; ++s)
            device->SetTexture(s, textures[s], false);
        zvdevice d = deviceRecord(1, address, typ);
        d.oben = oben;
        d.equiped = 0x0F;
        gfxdata g{};
        g.exist3d = 1;
        // Positions are stored in tenths of a unit: x = 1.2 becomes 12.
        g.pos3dx = static_cast<int32_t>(x * 10);
        g.pos3dz = 10;
        g.tagposx = -2;
        g.tagposz = 2;
        g.gfxfarbe = colour;
        g.groessex = 6;
        g.groessey = 4;
        g.groessez = 3;
        g.gfxrs = 0x01;
        g.rs3d[0] = {0, 0, 5};
        g.wp[0] = {0, 0, -6};
        g.wp[1] = {3, 0, 0};
        // Init compiles the lists, so the folder, the textures and the colour have to be set by
        // now. A device can be drawn after this without a refresh.
        device->Init(d, zone, g, counter);
        devices.push_back(std::move(device));
        return *devices.back();
    }

    // Camera in the projection matrix, as the view keeps it, looking at the row from the front.
    void drawScene(double centreX, double distance) {
        glViewport(0, 0, width, height);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        // Lets the colour calls in the lists set the material, so that lit faces keep the device
        // colours.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40, double(width) / height, 0.1, 100);
        // The camera stands on the positive y side and looks towards negative y with z up, so
        // larger x values lie further left in the picture.
        gluLookAt(centreX, distance, 1.2, centreX, 0, 0.6, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        // The camera is already in the projection, so the lists start from plain scene
        // coordinates.
        glLoadIdentity();
        // The last component 0 makes this a direction and not a place. GL transforms it by the
        // modelview matrix in force at the call, so it is set after the identity is loaded.
        const GLfloat light[] = {0, 1, 0.5f, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        for (const auto& device : devices)
            glCallList(glist::device + device->readdev().devnr);
        glFinish();
    }

    // Where a scene point lands in the saved picture (rows top-down).
    QPoint pixelOf(const dVektorTAG& p) {
        // Reads the matrices back from GL, so it gives the right place only after drawScene has
        // set the camera. GL counts rows from the bottom: y = 0 becomes row 499.
        GLdouble projection[16];
        GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        GLint viewport[4];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x, y, z;
        gluProject(p.x, p.y, p.z, identity, projection, viewport, &x, &y, &z);
        return {int(x), height - 1 - int(y)};
    }

    // Returns the picture read from the framebuffer, so the pixel checks do not depend on the file
    // being written.
    QImage save(const QString& name) {
        const QImage picture = fbo->toImage();
        QDir().mkpath(SCREENSHOT_FOLDER);
        picture.save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
        return picture;
    }

    TestDataDir data;
    StatusFixture files{data.dataDir()};
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<RealGlSink> gl;
    std::array<uint32_t, 32> textures{};
    std::vector<std::unique_ptr<TZVGfx300Device>> devices;
    uint16_t counter = 0;
    uint32_t colour = 0x00C08040; // of the next device added
};

TEST_F(Smoke, SmallPlantShowsTheDeviceInErrorRed) {
    add(0, 4, 0, zoneRecord(1, 7));
    add(0x81, 13, 1.2);
    TZVGfx300Device& healthy = add(3, 20, 2.4);
    TZVGfx300Device& broken = add(4, 20, 3.6);
    add(5, 38, 4.8);

    zvstatus zone{};
    // The zone is added with address 0 but reads its status under address 254, hence 0x01FE.
    zone.id = 0x01FE;
    zone.zonestate = 5;
    zone.status = 1;
    files.put(zone);
    zvstatus error{};
    error.id = 0x0104;
    error.status = 0x80;
    files.put(error);
    zvstatus2 air{};
    air.id = 0x0181;
    air.switchvalues[0] = 12;
    air.activeswitch = 1;
    files.put(air);
    // The records were written after the devices were built, so a refresh has to bring them into
    // the lists before drawing.
    for (const auto& device : devices)
        device->refresh();
    devices[1]->setluft(1);

    // 2.4 is the middle of the row, which runs from 0 to 4.8.
    drawScene(2.4, 6.5);
    // Middle of the status plate of each station: anchor (-0.35, -0.14, 0), plate 0.3 x 0.2.
    const auto plateCentre = [&](const TZVGfx300Device& d) {
        const dVektorTAG p = d.getpos();
        // Half the plate's size is added to its anchor: -0.35 + 0.15 = -0.2 across and 0 + 0.1 =
        // 0.1 up.
        return pixelOf({p.x - 0.2, p.y - 0.04, p.z + 0.1});
    };
    const QPoint brokenAt = plateCentre(broken);
    const QPoint healthyAt = plateCentre(healthy);
    const QImage picture = save(QStringLiteral("smallplant.png"));
    const QColor red = picture.pixelColor(brokenAt);
    const QColor grey = picture.pixelColor(healthyAt);
    EXPECT_GT(red.red(), 150) << red.name().toStdString();
    EXPECT_LT(red.green(), 60) << red.name().toStdString();
    EXPECT_LT(red.blue(), 60) << red.name().toStdString();
    // Nearly equal red and green rule out the error colour. The limit of 250 below rules out the
    // white background, which would pass this check too.
    EXPECT_LT(std::abs(grey.red() - grey.green()), 20) << grey.name().toStdString();
    EXPECT_LT(grey.red(), 250) << "the healthy plate is drawn, not background";
}

TEST_F(Smoke, EveryDeviceTypeDraws) {
    const std::vector<int> types{0,  4,  5,  12, 13, 20, 21, 23, 24, 25, 27, 28, 29, 30, 32,
                                 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 49};
    // Keeps the finished devices alive until the test ends, outside the list that drawScene walks,
    // so each picture shows one type alone.
    std::vector<std::unique_ptr<TZVGfx300Device>> all;
    for (size_t i = 0; i < types.size(); ++i) {
        const int typ = types[i];
        // The address comes from the index and not from the type, so the 30 devices have ids of
        // their own and their lists do not collide.
        add(static_cast<uint8_t>(i + 1), static_cast<uint8_t>(typ), 0,
            typ == 4 ? zoneRecord(1, 7) : zvZone{});
        drawScene(0, 2.2);
        const QImage picture = save(QStringLiteral("type%1.png").arg(typ, 2, 10, QChar(u'0')));
        int drawn = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                drawn += picture.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        // Every fourth pixel in both directions gives 200 x 125 = 25000 samples, so a type has to
        // cover a little under one percent of the picture.
        EXPECT_GT(drawn, 200) << "type " << typ;
        all.push_back(std::move(devices.back()));
        devices.clear();
    }
}

// A label picture is drawn at the size of its texture, which then holds the one level the
// linear filters sample, one byte a pixel: the same pixels GLU's mipmap builder put there,
// without the levels nobody samples. Other pictures still go through GLU, fitted as before.
TEST_F(Smoke, LabelTexturesHoldOnlyTheLevelThatIsDrawn) {
    // Reads level 0 as RGBA whatever the texture stores, so textures of different formats can be
    // compared byte by byte. It leaves the texture bound.
    const auto baseLevel = [](GLuint name, QSize& size) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        size = QSize(w, h);
        std::vector<GLubyte> pixels(static_cast<size_t>(w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const auto levelOneWidth = [](GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        // A level that does not exist has width 0. Starting from -1 keeps a call that wrote
        // nothing from passing for that.
        GLint w = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    const QImage picture = labelPicture(QStringLiteral("Z1 S4"), 1.0, true);
    // The comparison below needs a picture that is not scaled on its way into the texture.
    EXPECT_EQ(textureSize(picture.size(), 16384), picture.size());
    const GLuint ours = gl->makeTexture(picture);
    ASSERT_NE(ours, 0u);
    QSize oursSize;
    const std::vector<GLubyte> oursPixels = baseLevel(ours, oursSize);
    EXPECT_EQ(levelOneWidth(ours), 0) << "no levels the filters never sample";
    glBindTexture(GL_TEXTURE_2D, ours);
    GLint luminanceBits = 0, redBits = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminanceBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &redBits);
    EXPECT_EQ(luminanceBits, 8);
    EXPECT_EQ(redBits, 0) << "one byte a pixel";

    // GL takes the bottom row first, while a QImage starts at the top.
    const QImage rows = picture.mirrored();
    GLuint glu = 0;
    glGenTextures(1, &glu);
    glBindTexture(GL_TEXTURE_2D, glu);
    // QImage pads its rows to four bytes, and a row of one byte per pixel can need that padding.
    // With another alignment GLU would read the rows shifted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE8, rows.width(), rows.height(), GL_LUMINANCE,
                      GL_UNSIGNED_BYTE, rows.constBits());
    QSize gluSize;
    const std::vector<GLubyte> gluPixels = baseLevel(glu, gluSize);
    EXPECT_EQ(oursSize, picture.size());
    EXPECT_EQ(oursSize, gluSize);
    EXPECT_TRUE(oursPixels == gluPixels) << "the same pixels";

    // A colour picture whose sides are not powers of two, to take the path that labels do not use.
    QImage word(300, 75, QImage::Format_RGB888);
    word.fill(Qt::darkCyan);
    const GLuint fitted = gl->makeTexture(word);
    QSize fittedSize;
    baseLevel(fitted, fittedSize);
    EXPECT_EQ(fittedSize, textureSize(word.size(), 16384));
    EXPECT_GT(levelOneWidth(fitted), 0) << "fitted by GLU as before";

    EXPECT_TRUE(glIsTexture(ours));
    gl->deleteTexture(ours);
    EXPECT_FALSE(glIsTexture(ours));
    gl->deleteTexture(fitted);
    glDeleteTextures(1, &glu);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The label of a device in black (the colour a new device gets), in a light colour and in a
// strong red: on the drawn plate, the text stands out from the ground in every one.
TEST_F(Smoke, ALabelsTextStandsOutFromItsPlateInAnyDeviceColour) {
    for (const uint32_t plateColour : {0x00000000u, 0x00CCFFFFu, 0x000000C0u}) {
        // add copies the colour into the device record, so it has to be set first.
        colour = plateColour;
        TZVGfx300Device& device = add(1, 35, 0);
        drawScene(0, 2.0);
        const QImage picture =
            save(QStringLiteral("label%1.png").arg(plateColour, 6, 16, QChar(u'0')));
        const PickBox box = device.pickbox();
        // The box reaches 0.05 in front of and behind the plate, so this is the plane the plate
        // lies in.
        const double y = box.maximum.y - 0.05;
        const QPoint topLeft = pixelOf({box.minimum.x, y, box.maximum.z});
        const QPoint bottomRight = pixelOf({box.maximum.x, y, box.minimum.z});
        // Seen from this camera the smaller x lies on the right, so the two corners arrive swapped
        // and the rectangle has to be put in order.
        const QRect plate = QRect(topLeft, bottomRight).normalized();
        // Ends the test if the plate is too small to measure. The margins below would leave few
        // pixels or none, and the median needs at least one.
        ASSERT_GT(plate.width(), 40);
        // Inside the plate's edges: its ground, and the text that is not the ground.
        std::vector<int> grey;
        for (int py = plate.top() + plate.height() / 8; py < plate.bottom() - plate.height() / 8;
             ++py)
            for (int px = plate.left() + plate.width() / 20;
                 px < plate.right() - plate.width() / 20; ++px)
                grey.push_back(qGray(picture.pixel(px, py)));
        std::sort(grey.begin(), grey.end());
        // The ground covers more than half of the plate, so the median is a ground pixel. The text
        // is whichever end lies further from it: with ground 30 and greys from 25 to 230 it is
        // 230, and on a light plate it is the dark end.
        const int ground = grey[grey.size() / 2];
        const int text = std::abs(grey.front() - ground) > std::abs(grey.back() - ground)
                             ? grey.front()
                             : grey.back();
        EXPECT_GT(std::abs(text - ground), 150) << "colour " << std::hex << plateColour << std::dec
                                                << ": ground " << ground << ", text " << text;
        // The next round uses the same address, so the old device has to go before it is added and
        // drawn.
        devices.clear();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The fixture holds a QOpenGLContext and a QOffscreenSurface as members, which are constructed
    // before SetUp runs, so the application has to exist before the tests start.
    ensureGuiApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
