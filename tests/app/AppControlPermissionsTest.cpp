#include "AppControlFixture.h"

#include "app/Permissions.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using Names = std::vector<std::string>;

const std::string kLocation = "android.permission.ACCESS_FINE_LOCATION";
const std::string kCamera = "android.permission.CAMERA";
const std::string kScan = "android.permission.BLUETOOTH_SCAN";
const std::string kConnect = "android.permission.BLUETOOTH_CONNECT";
const std::string kStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

class AppControlPermissionsTest : public AppControlFixture {
protected:
    engine::Panel& content = canvas().Add<engine::Panel>("Content");
    FakePermissions& platform = fakes.permissions;

    Permissions& Make(engine::IPermissions* permissions) {
        return engine.scene().CreateNode("Permissions").AddComponent<Permissions>(content, permissions);
    }
};

TEST_F(AppControlPermissionsTest, RequestsThePermissionsOfThePlatformsApiLevel) {
    const std::vector<std::pair<std::int32_t, Names>> cases = {
        {34, {kLocation, kCamera, kScan, kConnect}},
        {31, {kLocation, kCamera, kScan, kConnect}},
        {30, {kLocation, kCamera}},
        {29, {kLocation, kCamera, kStorage}},
        {0, {kLocation, kCamera, kStorage}},  // the level could not be read
    };
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        platform.apiLevel = level;
        platform.requests.clear();
        Permissions& permissions = Make(&platform);
        ASSERT_EQ(platform.requests.size(), 1u);
        EXPECT_EQ(platform.requests[0], expected);
        EXPECT_EQ(Permissions::RequiredPermissions(level), expected);
        permissions.node().DestroyImmediate();
        platform.AnswerPending();
    }
}

TEST_F(AppControlPermissionsTest, TheContentStaysHiddenUntilEveryPermissionIsGranted) {
    platform.apiLevel = 30;
    platform.userGrants = {kLocation};
    Permissions& permissions = Make(&platform);
    EXPECT_FALSE(content.IsVisible());

    // No new request while the user has not answered.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(platform.requests.size(), 1u);

    platform.AnswerPending();
    EXPECT_FALSE(content.IsVisible());
    Frame();
    EXPECT_EQ(platform.requests.size(), 2u);
    EXPECT_FALSE(content.IsVisible());

    platform.userGrants.insert(kCamera);
    platform.AnswerPending();
    Frame();
    EXPECT_TRUE(content.IsVisible());
    EXPECT_TRUE(permissions.AllGranted());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(platform.requests.size(), 2u);
}

TEST_F(AppControlPermissionsTest, GrantedPermissionsOrNoneToAskForShowTheContentAtOnce) {
    platform.apiLevel = 30;
    platform.granted = {kLocation, kCamera};
    Make(&platform);
    EXPECT_TRUE(content.IsVisible());
    EXPECT_TRUE(platform.requests.empty());

    content.SetVisible(false);
    Make(nullptr);
    EXPECT_TRUE(content.IsVisible());
}

TEST_F(AppControlPermissionsTest, AnAnswerAfterTheScreenIsGoneIsIgnored) {
    Make(&platform).node().DestroyImmediate();
    EXPECT_EQ(platform.AnswerPending(), 1u);
}

}  // namespace
}  // namespace tarvisk::testing
