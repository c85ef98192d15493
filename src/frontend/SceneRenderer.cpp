#include "frontend/SceneRenderer.h"

#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "frontend/AppHost.h"
#include "frontend/SceneView.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace tarvisk::frontend {
namespace {

const char* kVertexShader = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
uniform mat4 modelViewProjection;
uniform mat4 model;
out vec3 worldNormal;
out vec2 texCoord;
void main() {
    worldNormal = mat3(model) * normal;
    texCoord = uv;
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 color;
uniform float lit;
uniform float textured;
uniform sampler2D picture;
out vec4 fragColor;
void main() {
    float shade = 1.0;
    if (lit > 0.5) {
        vec3 n = normalize(worldNormal);
        shade = 0.55 + 0.45 * max(dot(n, normalize(vec3(0.3, 1.0, -0.4))), 0.0);
    }
    vec4 base = textured > 0.5 ? color * texture(picture, texCoord) : color;
    fragColor = vec4(base.rgb * shade, base.a);
}
)";

QByteArray WithHeader(const char* body) {
    const bool es = QOpenGLContext::currentContext()->isOpenGLES();
    return QByteArray(es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

// What the ground looks like outside every object, with a grid so that motion shows on bare ground.
constexpr float kBackground[4] = {0.42f, 0.55f, 0.33f, 1.0f};
constexpr float kGridHeight = -0.1f;
constexpr float kGridColor[4] = {0.30f, 0.41f, 0.23f, 1.0f};
constexpr int kFloatsPerVertex = 8;  // position, normal, uv

// Cells that stay a few pixels wide from high up, and lines out to the far plane, so the whole visible
// ground carries the grid at every zoom.
float GridSpacing(float cameraHeight) {
    if (cameraHeight < 150.0f) return 10.0f;
    if (cameraHeight < 1500.0f) return 100.0f;
    return 1000.0f;
}

}  // namespace

SceneRenderer::GridShape SceneRenderer::GridFor(float cameraHeight, float farClipPlane) {
    GridShape shape;
    shape.spacing = GridSpacing(std::fabs(cameraHeight));
    const float reach = std::max(farClipPlane, 300.0f);
    shape.halfLines = static_cast<int>(std::ceil(reach / shape.spacing)) + 1;
    return shape;
}

SceneRenderer::SceneRenderer() {
    initializeOpenGLFunctions();
    ready = program.addShaderFromSourceCode(QOpenGLShader::Vertex, WithHeader(kVertexShader)) &&
            program.addShaderFromSourceCode(QOpenGLShader::Fragment, WithHeader(kFragmentShader));
    program.bindAttributeLocation("position", 0);
    program.bindAttributeLocation("normal", 1);
    program.bindAttributeLocation("uv", 2);
    ready = ready && program.link();
    if (!ready) qWarning("SceneRenderer: shaders did not build: %s", qPrintable(program.log()));
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, gpu] : meshes) Release(gpu);
    for (auto& [key, texture] : textures) glDeleteTextures(1, &texture.name);
    if (gridVao) glDeleteVertexArrays(1, &gridVao);
    if (gridBuffer) glDeleteBuffers(1, &gridBuffer);
}

QOpenGLFramebufferObject* SceneRenderer::createFramebufferObject(const QSize& size) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(4);
    return new QOpenGLFramebufferObject(size, format);
}

void SceneRenderer::synchronize(QQuickFramebufferObject* item) {
    auto* view = static_cast<SceneView*>(item);
    items.clear();
    hasCamera = false;
    if (!view->host()) return;
    engine::Engine& eng = view->host()->GetEngine();
    if (engine::Camera* camera = eng.scene().mainCamera()) {
        const qreal ratio = view->window() ? view->window()->effectiveDevicePixelRatio() : 1.0;
        camera->pixelWidth = std::max(1, static_cast<int>(view->width() * ratio));
        camera->pixelHeight = std::max(1, static_cast<int>(view->height() * ratio));
        viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        cameraPosition = camera->node().position();
        farClipPlane = camera->farClipPlane;
        hasCamera = true;
    }
    Collect(eng);
}

void SceneRenderer::Collect(engine::Engine& eng) {
    for (auto& [key, gpu] : meshes) gpu.seen = false;
    for (auto& [key, texture] : textures) texture.seen = false;
    for (engine::MeshRenderer* renderer : eng.scene().root().GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        const auto* filter = renderer->node().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->triangles().empty()) continue;
        GpuMesh* gpu = Upload(filter->mesh);
        if (!gpu) continue;
        DrawItem drawn;
        drawn.mesh = gpu;
        drawn.model = renderer->node().localToWorldMatrix();
        const auto& material = renderer->sharedMaterial();
        drawn.color = material ? material->color() : engine::Color::white();
        drawn.lit = gpu->hasNormals && material && material->shader == "Lit";
        drawn.transparent = drawn.color.a < 0.999f;
        drawn.sortingOrder = renderer->sortingOrder;
        if (material && material->image && gpu->hasUvs) drawn.texture = UploadTexture(material->image);
        // A picture with see-through parts (a tile still loading) blends like a transparent colour.
        drawn.transparent = drawn.transparent || drawn.texture != 0;
        items.push_back(drawn);
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.seen) {
            ++it;
        } else {
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.seen) {
            ++it;
        } else {
            Release(it->second);
            it = meshes.erase(it);
        }
    }
    // Opaque objects first; the flat ground layers then stack by their order.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.sortingOrder < b.sortingOrder;
    });
}

SceneRenderer::GpuMesh* SceneRenderer::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
    GpuMesh& gpu = meshes[mesh.get()];
    // The address may belong to a new mesh once the old one is gone.
    if (gpu.source.lock() != mesh) {
        Release(gpu);
        gpu.source = mesh;
    }
    gpu.seen = true;
    if (gpu.vao && gpu.version == mesh->version()) return &gpu;

    const auto& vertices = mesh->vertices();
    const auto& normals = mesh->normals();
    const auto& uvs = mesh->uv();
    gpu.hasNormals = normals.size() == vertices.size();
    gpu.hasUvs = uvs.size() == vertices.size();
    std::vector<float> interleaved;
    interleaved.reserve(vertices.size() * kFloatsPerVertex);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vector3 n = gpu.hasNormals ? normals[i] : engine::Vector3::up();
        const engine::Vector2 t = gpu.hasUvs ? uvs[i] : engine::Vector2{};
        interleaved.insert(interleaved.end(),
                           {vertices[i].x, vertices[i].y, vertices[i].z, n.x, n.y, n.z, t.x, t.y});
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_DYNAMIC_DRAW);
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    const auto& triangles = mesh->triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::int32_t)),
                 triangles.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(triangles.size());
    gpu.version = mesh->version();
    return &gpu;
}

GLuint SceneRenderer::UploadTexture(const std::shared_ptr<const engine::RgbaImage>& image) {
    if (image->width <= 0 || image->height <= 0 ||
        image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4)
        return 0;
    GpuTexture& texture = textures[image.get()];
    if (texture.source.lock() != image) {
        if (texture.name) glDeleteTextures(1, &texture.name);
        texture = GpuTexture{};
        texture.source = image;
    }
    texture.seen = true;
    if (texture.name) return texture.name;
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture.name;
}

void SceneRenderer::Release(GpuMesh& gpu) {
    if (!gpu.vao) return;
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    gpu.vao = gpu.vertexBuffer = gpu.indexBuffer = 0;
}

// Lines around the cell under the camera, in the ground plane; built once, moved by whole cells.
void SceneRenderer::DrawGroundGrid() {
    const GridShape shape = GridFor(cameraPosition.y - kGridHeight, farClipPlane);
    if (!gridVao || shape.spacing != gridShape.spacing || shape.halfLines != gridShape.halfLines) {
        std::vector<float> lines;
        const float extent = shape.spacing * shape.halfLines;
        for (int i = -shape.halfLines; i <= shape.halfLines; ++i) {
            const float at = i * shape.spacing;
            lines.insert(lines.end(), {at, 0, -extent, 0, 1, 0, 0, 0, at, 0, extent, 0, 1, 0, 0, 0});
            lines.insert(lines.end(), {-extent, 0, at, 0, 1, 0, 0, 0, extent, 0, at, 0, 1, 0, 0, 0});
        }
        if (!gridVao) {
            glGenVertexArrays(1, &gridVao);
            glGenBuffers(1, &gridBuffer);
        }
        constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
        glBindVertexArray(gridVao);
        glBindBuffer(GL_ARRAY_BUFFER, gridBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(float)), lines.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        gridVertexCount = static_cast<GLsizei>(lines.size() / kFloatsPerVertex);
        gridShape = shape;
    }
    const engine::Matrix4x4 model = engine::Matrix4x4::Translate(
        {std::floor(cameraPosition.x / shape.spacing) * shape.spacing, kGridHeight,
         std::floor(cameraPosition.z / shape.spacing) * shape.spacing});
    const engine::Matrix4x4 mvp = viewProjection * model;
    glDepthMask(GL_FALSE);
    glUniformMatrix4fv(program.uniformLocation("modelViewProjection"), 1, GL_FALSE, mvp.m);
    glUniformMatrix4fv(program.uniformLocation("model"), 1, GL_FALSE, model.m);
    glUniform4f(program.uniformLocation("color"), kGridColor[0], kGridColor[1], kGridColor[2], kGridColor[3]);
    glUniform1f(program.uniformLocation("lit"), 0.0f);
    glUniform1f(program.uniformLocation("textured"), 0.0f);
    glBindVertexArray(gridVao);
    glDrawArrays(GL_LINES, 0, gridVertexCount);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::render() {
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (ready && hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.bind();
        const int mvpLocation = program.uniformLocation("modelViewProjection");
        const int modelLocation = program.uniformLocation("model");
        const int colorLocation = program.uniformLocation("color");
        const int litLocation = program.uniformLocation("lit");
        const int texturedLocation = program.uniformLocation("textured");
        glUniform1i(program.uniformLocation("picture"), 0);
        glActiveTexture(GL_TEXTURE0);
        DrawGroundGrid();
        for (const DrawItem& drawn : items) {
            const engine::Matrix4x4 mvp = viewProjection * drawn.model;
            glDepthMask(drawn.transparent ? GL_FALSE : GL_TRUE);
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m);
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, drawn.model.m);
            glUniform4f(colorLocation, drawn.color.r, drawn.color.g, drawn.color.b, drawn.color.a);
            glUniform1f(litLocation, drawn.lit ? 1.0f : 0.0f);
            glUniform1f(texturedLocation, drawn.texture ? 1.0f : 0.0f);
            glBindTexture(GL_TEXTURE_2D, drawn.texture);
            glBindVertexArray(drawn.mesh->vao);
            glDrawElements(GL_TRIANGLES, drawn.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        program.release();
    }
    // Qt's scene graph expects its own GL state back.
    QQuickOpenGLUtils::resetOpenGLState();
}

}  // namespace tarvisk::frontend
