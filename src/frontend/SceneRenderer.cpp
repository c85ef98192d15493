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
uniform mat4 modelViewProjection;
uniform mat4 model;
out vec3 worldNormal;
void main() {
    worldNormal = mat3(model) * normal;
    gl_Position = modelViewProjection * vec4(position, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec3 worldNormal;
uniform vec4 color;
uniform float lit;
out vec4 fragColor;
void main() {
    float shade = 1.0;
    if (lit > 0.5) {
        vec3 n = normalize(worldNormal);
        shade = 0.55 + 0.45 * max(dot(n, normalize(vec3(0.3, 1.0, -0.4))), 0.0);
    }
    fragColor = vec4(color.rgb * shade, color.a);
}
)";

QByteArray WithHeader(const char* body) {
    const bool es = QOpenGLContext::currentContext()->isOpenGLES();
    return QByteArray(es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

// What the ground looks like outside every object, with a grid so that motion shows on bare ground.
constexpr float kBackground[4] = {0.42f, 0.55f, 0.33f, 1.0f};
constexpr float kGridSpacing = 10.0f;
constexpr int kGridHalfLines = 30;
constexpr float kGridHeight = -0.1f;
constexpr float kGridColor[4] = {0.30f, 0.41f, 0.23f, 1.0f};

}  // namespace

SceneRenderer::SceneRenderer() {
    initializeOpenGLFunctions();
    ready = program.addShaderFromSourceCode(QOpenGLShader::Vertex, WithHeader(kVertexShader)) &&
            program.addShaderFromSourceCode(QOpenGLShader::Fragment, WithHeader(kFragmentShader));
    program.bindAttributeLocation("position", 0);
    program.bindAttributeLocation("normal", 1);
    ready = ready && program.link();
    if (!ready) qWarning("SceneRenderer: shaders did not build: %s", qPrintable(program.log()));
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, gpu] : meshes) Release(gpu);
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
        hasCamera = true;
    }
    Collect(eng);
}

void SceneRenderer::Collect(engine::Engine& eng) {
    for (auto& [key, gpu] : meshes) gpu.seen = false;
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
        items.push_back(drawn);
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
    gpu.hasNormals = normals.size() == vertices.size();
    std::vector<float> interleaved;
    interleaved.reserve(vertices.size() * 6);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vector3 n = gpu.hasNormals ? normals[i] : engine::Vector3::up();
        interleaved.insert(interleaved.end(), {vertices[i].x, vertices[i].y, vertices[i].z, n.x, n.y, n.z});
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
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    const auto& triangles = mesh->triangles();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::int32_t)),
                 triangles.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(triangles.size());
    gpu.version = mesh->version();
    return &gpu;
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
    if (!gridVao) {
        std::vector<float> lines;
        const float extent = kGridSpacing * kGridHalfLines;
        for (int i = -kGridHalfLines; i <= kGridHalfLines; ++i) {
            const float at = i * kGridSpacing;
            lines.insert(lines.end(), {at, 0, -extent, 0, 1, 0, at, 0, extent, 0, 1, 0});
            lines.insert(lines.end(), {-extent, 0, at, 0, 1, 0, extent, 0, at, 0, 1, 0});
        }
        glGenVertexArrays(1, &gridVao);
        glGenBuffers(1, &gridBuffer);
        glBindVertexArray(gridVao);
        glBindBuffer(GL_ARRAY_BUFFER, gridBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(float)), lines.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        gridVertexCount = static_cast<GLsizei>(lines.size() / 6);
    }
    const engine::Matrix4x4 model = engine::Matrix4x4::Translate(
        {std::floor(cameraPosition.x / kGridSpacing) * kGridSpacing, kGridHeight,
         std::floor(cameraPosition.z / kGridSpacing) * kGridSpacing});
    const engine::Matrix4x4 mvp = viewProjection * model;
    glDepthMask(GL_FALSE);
    glUniformMatrix4fv(program.uniformLocation("modelViewProjection"), 1, GL_FALSE, mvp.m);
    glUniformMatrix4fv(program.uniformLocation("model"), 1, GL_FALSE, model.m);
    glUniform4f(program.uniformLocation("color"), kGridColor[0], kGridColor[1], kGridColor[2], kGridColor[3]);
    glUniform1f(program.uniformLocation("lit"), 0.0f);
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
        DrawGroundGrid();
        for (const DrawItem& drawn : items) {
            const engine::Matrix4x4 mvp = viewProjection * drawn.model;
            glDepthMask(drawn.transparent ? GL_FALSE : GL_TRUE);
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m);
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, drawn.model.m);
            glUniform4f(colorLocation, drawn.color.r, drawn.color.g, drawn.color.b, drawn.color.a);
            glUniform1f(litLocation, drawn.lit ? 1.0f : 0.0f);
            glBindVertexArray(drawn.mesh->vao);
            glDrawElements(GL_TRIANGLES, drawn.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        program.release();
    }
    // Qt's scene graph expects its own GL state back.
    QQuickOpenGLUtils::resetOpenGLState();
}

}  // namespace tarvisk::frontend
