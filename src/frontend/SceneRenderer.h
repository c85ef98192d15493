#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QQuickFramebufferObject>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarvisk::engine {
class Engine;
class Mesh;
struct RgbaImage;
}  // namespace tarvisk::engine

namespace tarvisk::frontend {

// Draws the engine's scene on the render thread. synchronize (GUI thread blocked) copies what is to be
// drawn and uploads the meshes whose version changed; render draws that copy through the main camera.
// The shaders are written for GLSL ES 3.00 and desktop GLSL 3.30 alike.
class SceneRenderer : public QQuickFramebufferObject::Renderer, protected QOpenGLExtraFunctions {
public:
    SceneRenderer();
    ~SceneRenderer() override;

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;
    void render() override;

    // The ground grid for a camera this high above it: its cell size and how many cells it reaches out
    // on each side of the cell under the camera.
    struct GridShape {
        float spacing = 0.0f;
        int halfLines = 0;
    };
    static GridShape GridFor(float cameraHeight, float farClipPlane);

private:
    struct GpuMesh {
        std::weak_ptr<const engine::Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        bool hasNormals = false;
        bool hasUvs = false;
        bool seen = false;
    };
    struct GpuTexture {
        std::weak_ptr<const engine::RgbaImage> source;
        GLuint name = 0;
        bool seen = false;
    };
    struct DrawItem {
        const GpuMesh* mesh = nullptr;
        engine::Matrix4x4 model;
        engine::Color color;
        int sortingOrder = 0;
        bool lit = false;
        bool transparent = false;
        GLuint texture = 0;
    };

    void Collect(engine::Engine& eng);
    GpuMesh* Upload(const std::shared_ptr<const engine::Mesh>& mesh);
    GLuint UploadTexture(const std::shared_ptr<const engine::RgbaImage>& image);
    void Release(GpuMesh& gpu);
    void DrawGroundGrid();

    QOpenGLShaderProgram program;
    bool ready = false;
    std::unordered_map<const engine::Mesh*, GpuMesh> meshes;
    std::unordered_map<const engine::RgbaImage*, GpuTexture> textures;
    std::vector<DrawItem> items;
    engine::Matrix4x4 viewProjection;
    engine::Vector3 cameraPosition;
    GLuint gridVao = 0, gridBuffer = 0;
    GLsizei gridVertexCount = 0;
    GridShape gridShape;
    float farClipPlane = 1000.0f;
    bool hasCamera = false;
};

}  // namespace tarvisk::frontend
