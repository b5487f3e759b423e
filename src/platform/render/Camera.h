#pragma once
// A camera draws the objects whose layer is in its culling mask. Enabled cameras draw in order of
// depth (lowest first); each clears first as its clear flags say. Screen points are pixels from the
// bottom-left corner.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Mat4.h"

namespace cb {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct ScreenRay {
    Vec3 origin, direction;
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    LayerMask cullingMask = LayerMask::everything();
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units

    static void describe(Type<Camera>& t);
    void onEnable() override;
    void onDisable() override;

    // The engine's first enabled camera on an object tagged "MainCamera", or null.
    static Camera* main(const Engine& engine);
    // The engine's enabled cameras by depth, ties in the order they were enabled.
    static std::vector<Camera*> allCameras(const Engine& engine);

    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }
    // x, y in screen pixels; z the distance in front of the camera (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    ScreenRay screenPointToRay(float x, float y) const;
    // How far off a point looks for choosing a mesh's level (MeshLevel::distance): its distance from
    // the eye as a 60-degree view would show it, divided by the object's `scale`, so a zoomed view
    // keeps detail longer and a large object is judged by its size on screen.
    float levelDistance(Vec3 world, float scale) const;
};

}  // namespace cb
