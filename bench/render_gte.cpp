// Throughput of the geometry model on one core: projected triangles (three
// vertices projected, the normal clip, and the triangle's depth) and matrix
// products, the operations model and room drawing run per polygon and per joint.
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace OV::Render;

namespace {

constexpr size_t kVertices = 3 * 1024;

// A small model in front of the camera: vertices spread over +-1000 units.
std::vector<ShortVector> MakeVertices() {
    std::vector<ShortVector> vertices(kVertices);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 2001) - 1000);
    };
    for (ShortVector& v : vertices) v = {next(), next(), next(), 0};
    return vertices;
}

void SetUpView() {
    InitGeometry();
    Matrix4096 view;
    RotationMatrixFromAngles({200, 700, 50, 0}, view);
    SetRotationMatrix(view);
    SetTranslationVector({0, 0, 3000, 0});
    SetScreenOffset(160, 120);
    SetProjectionDistance(512);
    SetFogNear(1500, 512);
}

// Triangles projected by project(vertices, xy, depths), then the normal clip and the
// triangle's depth.
template <typename Project>
void RunProjectedTriangles(benchmark::State& state, Project project) {
    const std::vector<ShortVector> vertices = MakeVertices();
    SetUpView();
    size_t next = 0;
    int64_t visible = 0;
    for (auto _ : state) {
        const ShortVector* v = &vertices[next];
        next = next + 3 == kVertices ? 0 : next + 3;
        uint32_t xy[3];
        int32_t z[3];
        project(v, xy, z);
        NormalClip();
        int32_t clip;
        ReadNormalClip(clip);
        const int32_t depth = (z[0] + z[1] + z[2]) / 3;
        visible += clip > 0;
        benchmark::DoNotOptimize(depth);
        benchmark::DoNotOptimize(xy[2]);
    }
    benchmark::DoNotOptimize(visible);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("triangles");
}

// Three vertices projected in one call, as the room and model renderers do.
void ProjectedTriangles(benchmark::State& state) {
    RunProjectedTriangles(state, [](const ShortVector* v, uint32_t* xy, int32_t* z) {
        uint32_t flags[3];
        TransformPerspectiveTriple(v, xy, z, flags);
    });
}
BENCHMARK(ProjectedTriangles);

// The same triangles one vertex a call.
void ProjectedTrianglesOneVertexACall(benchmark::State& state) {
    RunProjectedTriangles(state, [](const ShortVector* v, uint32_t* xy, int32_t* z) {
        uint32_t flags;
        int32_t depthCue;
        for (int k = 0; k < 3; ++k) z[k] = TransformPerspectiveFull(v[k], xy[k], depthCue, flags);
    });
}
BENCHMARK(ProjectedTrianglesOneVertexACall);

void ProjectedQuadsWithAverageDepth(benchmark::State& state) {
    const std::vector<ShortVector> vertices = MakeVertices();
    SetUpView();
    size_t next = 0;
    for (auto _ : state) {
        const ShortVector* v = &vertices[next];
        next = next + 4 >= kVertices ? 0 : next + 4;
        uint32_t xy[4], flags;
        int32_t depthCue;
        const int32_t depth = TransformQuadAverage(v[0], v[1], v[2], v[3], xy[0], xy[1], xy[2], xy[3], depthCue, flags);
        NormalClip();
        benchmark::DoNotOptimize(depth);
        benchmark::DoNotOptimize(xy);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("quads");
}
BENCHMARK(ProjectedQuadsWithAverageDepth);

struct MatrixPair {
    Matrix4096 a, b;
};

MatrixPair MakePair() {
    MatrixPair pair;
    RotationMatrixFromAngles({300, -200, 1000, 0}, pair.a);
    RotationMatrixFromAngles({-1500, 700, 20, 0}, pair.b);
    pair.a.t[0] = 100;
    pair.b.t[2] = -700;
    return pair;
}

// The geometry library's product (32-bit sums, low 16 bits kept).
void MultiplyMatrixProducts(benchmark::State& state) {
    MatrixPair pair = MakePair();
    for (auto _ : state) {
        Matrix4096 m = pair.a;
        MultiplyMatrix(m, pair.b);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MultiplyMatrixProducts);

// Rotation and translation composed, as for every joint of a model.
void ComposeMatrixProducts(benchmark::State& state) {
    MatrixPair pair = MakePair();
    Matrix4096 out;
    for (auto _ : state) {
        ComposeMatrix(pair.a, pair.b, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeMatrixProducts);

// The math library's saturating product.
void SaturatedMatrixProducts(benchmark::State& state) {
    MatrixPair pair = MakePair();
    Matrix4096 out;
    for (auto _ : state) {
        MultiplyRotationMatrices(&pair.a, &pair.b, &out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SaturatedMatrixProducts);

}  // namespace
