// A depth-only pass keeps the depth of the meshes that stand still and draws only the moving ones over a
// copy of it.
#include "render/render_pass.h"

#include "render/textures.h"
#include "tests/render/scene_fixture.h"

#include <functional>
#include <map>
#include <sstream>

using namespace d3d9;

namespace {

class StillDepthTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Every frame draws the pass, whether or not its picture can have changed: what is drawn
        // depends on the kept depth alone.
        Render->SkipUnchangedPasses = false;
        // A shadow map as the map's and the arena's: depth alone, seen from the light, two pieces of
        // ground and a figure.
        depth = Scene->Pass(Scene->AddPass("1DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 256, 256));
        depth->SetClearValues(D3DCLEAR_ZBUFFER, 0, 1.0f);
        depth->SetShader(ShaderFile("Shadow_VS.bin"), SHADER_VERTEX, 0xFFFFFFFFu);
        depth->SetShader(ShaderFile("Shadow_PS.bin"), SHADER_PIXEL, 0xFFFFFFFFu);
        depth->SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
        // Each mesh's "WORLD" ends with the scene's view: the light's, from the pass.
        depth->SetViewMatrixRef(&light);
        for (const char* name : {"ground A", "ground B", "figure"}) {
            T3D_SceneMesh& mesh = *Scene->GetMesh(AddSceneMesh(name));
            mesh.Mask = 1;
            mesh.Constants.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", 0xFFFFFFFFu);
            meshes.push_back(&mesh);
        }
        depth->SetKeepStillDepth(true);
        depth->Invalidate();
    }

    struct Drawn {
        int Shadow = 0; // draws into the shadow map
        int Kept = 0;   // draws into the kept depth
        int Copies = 0; // copies of the kept depth into the shadow map
        int Clears = 0; // clears of the shadow map
    };

    Drawn Frame() {
        Session->TakeLog();
        Scene->Render(false);
        std::map<std::string, int> draws, clears;
        std::vector<std::pair<std::string, std::string>> copies;
        std::string target;
        for (const std::string& line : Session->TakeLog()) {
            if (line.rfind("SetRenderTarget 0 ", 0) == 0)
                target = line.substr(18, line.find(' ', 18) - 18);
            else if (line.rfind("DrawIndexedPrimitive ", 0) == 0)
                draws[target] += 1;
            else if (line.rfind("Clear ", 0) == 0)
                clears[target] += 1;
            else if (line.rfind("StretchRect ", 0) == 0) {
                std::istringstream words(line.substr(12));
                std::string from, fromRect, to;
                words >> from >> fromRect >> to;
                copies.emplace_back(from, to);
            }
        }
        const T3D_Texture& shadow = *Render->Textures.Get(depth->Target);
        const T3D_Texture* kept = Render->Textures.Get(depth->StillDepth);
        Drawn d;
        d.Shadow = draws[RecordingSession::NameOf(shadow.Surface)];
        d.Clears = clears[RecordingSession::NameOf(shadow.Surface)];
        if (kept) {
            d.Kept = draws[RecordingSession::NameOf(kept->Surface)];
            for (const auto& [from, to] : copies) {
                EXPECT_EQ(from, RecordingSession::NameOf(kept->DepthSurface));
                EXPECT_EQ(to, RecordingSession::NameOf(shadow.DepthSurface));
                d.Copies += 1;
            }
        }
        return d;
    }

    T3D_RenderPass* depth = nullptr;
    TMatrix4 light = MatIdentity();
    std::vector<T3D_SceneMesh*> meshes; // ground A, ground B, figure
};

TEST_F(StillDepthTest, AWalkingFigureIsDrawnAloneOverACopyOfTheStillDepth) {
    T3D_SceneMesh& groundA = *meshes[0];
    T3D_SceneMesh& figure = *meshes[2];
    float step = 0;
    const auto walk = [&] { figure.World = Shift(step += 0.01f, 0, 0); };
    struct Step {
        const char* What;
        std::function<void()> Change;
        int Shadow, Kept, Copies, Clears;
    };
    const Step steps[] = {
        // Nothing is known to stand still yet: the three meshes into the cleared shadow map.
        {"the first frame", [] {}, 3, 0, 0, 1},
        // The ground stood still since: drawn into the kept depth, copied, the figure over it.
        {"the figure walks", walk, 1, 2, 1, 0},
        {"the figure walks on", walk, 1, 0, 1, 0},
        {"and on", walk, 1, 0, 1, 0},
        {"the figure stops", [] {}, 1, 0, 1, 0},
        {"the figure walks again", walk, 1, 0, 1, 0},
        // A kept mesh changed: the kept depth is drawn again without it, and it is drawn as moving.
        {"a piece of ground changes", [&] { walk(), groundA.World = Shift(0, 0.5f, 0); }, 2, 1, 1, 0},
        {"the figure walks after it", walk, 2, 0, 1, 0},
        // The light stepped after a while of standing: the meshes that stood in the kept depth are drawn
        // into it at once under the new light, the others over the copy...
        {"the sun moves", [&] { walk(), light = MatRotationY(0.1f); }, 2, 1, 1, 0},
        // ...and it is kept again under the still sun.
        {"the figure walks under the still sun", walk, 2, 0, 1, 0},
        {"and on under it", walk, 2, 0, 1, 0},
        // A mesh that comes is drawn as moving until the kept depth is drawn again.
        {"a mesh comes",
         [&] {
             walk();
             T3D_SceneMesh& stone = *Scene->GetMesh(AddSceneMesh("stone"));
             stone.Mask = 1;
             stone.Constants.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", 0xFFFFFFFFu);
         },
         3, 0, 1, 0},
        {"the sun moves again", [&] { walk(), light = MatRotationY(0.2f); }, 3, 1, 1, 0},
        // While the light moves every frame, nothing is kept: everything into the cleared shadow map...
        {"and on", [&] { walk(), light = MatRotationY(0.3f); }, 4, 0, 0, 1},
        // ...and once it stands, all that stood since is kept.
        {"the sun stands", walk, 1, 3, 1, 0},
    };
    for (const Step& s : steps) {
        s.Change();
        const Drawn d = Frame();
        EXPECT_EQ(d.Shadow, s.Shadow) << s.What;
        EXPECT_EQ(d.Kept, s.Kept) << s.What;
        EXPECT_EQ(d.Copies, s.Copies) << s.What;
        EXPECT_EQ(d.Clears, s.Clears) << s.What;
    }
}

TEST_F(StillDepthTest, APassThatKeepsNothingDrawsEveryMeshEachFrame) {
    depth->SetKeepStillDepth(false);
    for (int frame = 0; frame < 3; ++frame) {
        meshes[2]->World = Shift(0.01f * static_cast<float>(frame + 1), 0, 0);
        const Drawn d = Frame();
        EXPECT_EQ(d.Shadow, 3) << frame;
        EXPECT_EQ(d.Copies, 0) << frame;
    }
    EXPECT_EQ(depth->StillDepth, -1);
}

} // namespace
