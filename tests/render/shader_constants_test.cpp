/*
 * Checks how shader constants are declared, turned into matrix products, merged into the
 * renderer's device entries and uploaded. The first two groups of tests work on a bare
 * T3D_ShaderConstant: declare or set a constant, bind matrices or other constants to it, then
 * Collect to write the products into Value. The last group adds a renderer and a template that
 * names registers; there MergeConstants moves a set into DeviceConstants and UploadConstants sends
 * the dirty entries. What was sent is judged by the log of device calls and by reading registers
 * back.
 */
#include "render/shader_constants.h"

#include "engine/math_matrix.h"
#include "tests/render/render_fixture.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Shares a bit with whatever nonzero pass mask a merge asks for, so the mask never filters the
// constant out.
constexpr uint32_t AllPasses = 0xFFFFFFFFu;

// Copies the first sixteen floats of Value into a matrix. The copy goes through memcpy because
// Value is plain float storage, not a TMatrix4 object.
TMatrix4 ValueOf(const T3D_Constant& c) {
    TMatrix4 m;
    std::memcpy(&m, c.Value.data(), sizeof m);
    return m;
}

// Compares with a tolerance of a few units in the last place and counts -0 and +0 as equal. That
// suits products computed in another order, but not a test that cares about exact bits.
void ExpectMatrix(const TMatrix4& actual, const TMatrix4& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(actual.m[r][c], expected.m[r][c]) << "element " << r << "," << c;
}

// ---- Declaring ----

struct DeclareCase {
    const char* Label;
    uint8_t Kind;
    int32_t Register;
    const char* Name;
    size_t CountAfter; // constants after declaring over a set holding {vertex, 4, "A"}
    // Both the expected return value of Declare and the position of the constant in Constants.
    int32_t Index;
};

// Kind, register and name together identify a constant. The "A" against "a" case shows that names
// are compared with regard to letter case.
TEST(ShaderConstantDeclare, ReusesOnlyTheSameKindRegisterAndName) {
    const DeclareCase cases[] = {
        {"same", CONSTANT_VERTEX, 4, "A", 1, 0},
        {"other register", CONSTANT_VERTEX, 5, "A", 2, 1},
        {"other kind", CONSTANT_PIXEL, 4, "A", 2, 1},
        {"other name", CONSTANT_VERTEX, 4, "a", 2, 1},
    };
    for (const DeclareCase& c : cases) {
        T3D_ShaderConstant set;
        set.Tag = CONSTANT_TAG_PASS;
        // The seed has pass mask 7 and first value 1, so the checks below can tell a replaced mask
        // (9) from a kept value (1).
        set.SetVector4(CONSTANT_VERTEX, 4, "A", 1, 2, 3, 4, 7);
        // The null source means that no outside value is given, which leaves Value as it was on
        // reuse.
        const int32_t index = set.Declare(c.Kind, c.Register, c.Name, nullptr, 9);
        EXPECT_EQ(index, c.Index) << c.Label;
        // Has to stop the test on a wrong count, since the next line indexes the array.
        ASSERT_EQ(set.Constants.size(), c.CountAfter) << c.Label;
        const T3D_Constant& k = set.Constants[static_cast<size_t>(index)];
        EXPECT_EQ(k.PassMask, 9u) << c.Label;
        EXPECT_EQ(k.Tag, CONSTANT_TAG_PASS) << c.Label;
        // A reused constant keeps its value; a new one starts at zero.
        EXPECT_EQ(k.Value[0], c.CountAfter == 1 ? 1.0f : 0.0f) << c.Label;
    }
}

// All three setters address the same kind, register and name, so they write over one constant.
// Value goes from {1,2,3,4} to {5,6,7,0}: the old 4 must not survive a shorter write.
TEST(ShaderConstantDeclare, SettersWriteTheirBytesAndZeroTheRest) {
    T3D_ShaderConstant set;
    set.SetVector4(CONSTANT_PIXEL, 0, "V", 1, 2, 3, 4, AllPasses);
    const float v3[3] = {5, 6, 7};
    set.SetVector3(CONSTANT_PIXEL, 0, "V", v3, AllPasses);
    ASSERT_EQ(set.Constants.size(), 1u);
    EXPECT_EQ(set.Constants[0].Value[2], 7.0f);
    EXPECT_EQ(set.Constants[0].Value[3], 0.0f);
    set.SetInt(CONSTANT_PIXEL, 0, "V", -2, AllPasses);
    int32_t stored = 0;
    // The integer is stored as its own bit pattern, not converted to -2.0f, so it has to be read
    // back as bytes.
    std::memcpy(&stored, set.Constants[0].Value.data(), 4);
    EXPECT_EQ(stored, -2);
    EXPECT_EQ(set.Constants[0].Value[1], 0.0f);
}

// The two constants differ in register and so both exist, but binding looks up by name alone. The
// one declared last receives the binding.
TEST(ShaderConstantDeclare, BindingsGoToTheLastConstantOfTheName) {
    T3D_ShaderConstant set;
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "M", AllPasses);
    set.DeclareMatrix(CONSTANT_VERTEX, 8, "M", AllPasses);
    TMatrix4 t = MatTranslation(1, 2, 3);
    set.BindMatrix("M", &t);
    set.BindSource("None", "M"); // no constant of that name: nothing happens
    EXPECT_TRUE(set.Constants[0].Bindings.empty());
    ASSERT_EQ(set.Constants[1].Bindings.size(), 1u);
    // The binding holds the address of the caller's matrix, not a copy, so a bound matrix has to
    // stay alive until Collect has read it.
    EXPECT_EQ(set.Constants[1].Bindings[0].Matrix, &t);
}

// "WORLD" is matched although its register changes from -1 to 0. The second declaration moves the
// constant to the new register but keeps the old pass mask and the four bindings.
TEST(ShaderConstantDeclare, WorldPlacedAgainKeepsItsBindings) {
    T3D_ShaderConstant set;
    set.Tag = CONSTANT_TAG_OBJECT;
    TMatrix4 a = MatTranslation(1, 0, 0), b = MatScaling(2, 2, 2), c = MatRotationZ(0.5f), d = MatIdentity();
    set.DeclareMatrix(CONSTANT_VERTEX, -1, "WORLD", 0xEFFFFFFFu);
    for (const TMatrix4* m : {&a, &b, &c, &d})
        set.BindMatrix("WORLD", m);
    EXPECT_EQ(set.DeclareMatrix(CONSTANT_VERTEX, 0, "WORLD", AllPasses), 0);
    ASSERT_EQ(set.Constants.size(), 1u);
    EXPECT_EQ(set.Constants[0].Register, 0);
    EXPECT_EQ(set.Constants[0].PassMask, 0xEFFFFFFFu);
    EXPECT_EQ(set.Constants[0].Bindings.size(), 4u);
    // Any other matrix declared again loses its bindings.
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "VIEW", AllPasses);
    // "VIEW" is a second constant, at index 1, even though it shares register 0 with "WORLD",
    // because the names differ.
    set.BindMatrix("VIEW", &a);
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "VIEW", AllPasses);
    EXPECT_TRUE(set.Constants[1].Bindings.empty());
}

// ---- Collect ----

TEST(ShaderConstantCollect, ProductOfBindingsInOrderWithForwardSources) {
    // Factors are multiplied left to right in the order they were bound, and a factor can be a
    // matrix address or the name of another constant in the set.
    T3D_ShaderConstant set;
    const TMatrix4 world = MatTranslation(3, 0, 0);
    const TMatrix4 view = MatScaling(2, 2, 2);
    const TMatrix4 proj = MatRotationZ(0.25f);
    // "WVP" uses "VIEWPROJ", declared after it: resolved in the second sweep.
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "WVP", AllPasses);
    set.BindMatrix("WVP", &world);
    set.BindSource("WVP", "VIEWPROJ");
    set.DeclareMatrix(CONSTANT_VERTEX, 4, "VIEWPROJ", AllPasses);
    set.BindMatrix("VIEWPROJ", &view);
    set.BindMatrix("VIEWPROJ", &proj);
    set.DeclareMatrix(CONSTANT_VERTEX, 8, "EMPTY", AllPasses);
    set.Collect();
    // Starts from the identity and multiplies in binding order to follow the same chain of
    // products as Collect.
    const TMatrix4 viewProj = MatMultiply(MatMultiply(MatIdentity(), view), proj);
    ExpectMatrix(ValueOf(set.Constants[1]), viewProj);
    ExpectMatrix(ValueOf(set.Constants[0]), MatMultiply(MatMultiply(MatIdentity(), world), viewProj));
    // A matrix without bindings is an empty product, which is the identity, and it still counts as
    // resolved.
    ExpectMatrix(ValueOf(set.Constants[2]), MatIdentity());
    for (const T3D_Constant& c : set.Constants)
        EXPECT_EQ(c.Resolved, 1);
}

// The constants land at index 0 "MISSING", 1 "A", 2 "B", 3 "COLOR" and 4 "C"; the checks at the
// end rely on this order.
TEST(ShaderConstantCollect, FaultySourcesEndWithIdentityInsteadOfLooping) {
    const TMatrix4 scale = MatScaling(3, 3, 3);
    T3D_ShaderConstant set;
    // A source nobody declares counts as the identity; the other factor still applies.
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "MISSING", AllPasses);
    set.BindSource("MISSING", "NOBODY");
    set.BindMatrix("MISSING", &scale);
    // A null matrix adds no factor, so the product stays at the scale alone.
    set.BindMatrix("MISSING", nullptr);
    // A cycle and a source that is not a matrix never resolve.
    set.DeclareMatrix(CONSTANT_VERTEX, 4, "A", AllPasses);
    set.BindSource("A", "B");
    set.DeclareMatrix(CONSTANT_VERTEX, 8, "B", AllPasses);
    set.BindSource("B", "A");
    set.SetVector4(CONSTANT_VERTEX, 12, "COLOR", 1, 1, 1, 1, AllPasses);
    set.DeclareMatrix(CONSTANT_VERTEX, 13, "C", AllPasses);
    set.BindSource("C", "COLOR");
    // Fills "A" with stale numbers, so the identity found later must have been written by Collect
    // and cannot be a leftover.
    set.Constants[1].Value.fill(9.0f);
    set.Collect();
    ExpectMatrix(ValueOf(set.Constants[0]), scale);
    // An unresolved matrix is told apart from a true identity only by its Resolved flag, which
    // stays 0.
    for (size_t i : {1u, 2u, 4u}) {
        EXPECT_EQ(set.Constants[i].Resolved, 0) << i;
        ExpectMatrix(ValueOf(set.Constants[i]), MatIdentity());
    }
    EXPECT_EQ(set.Constants[3].Value[0], 1.0f); // the vector itself is untouched
}

// The first factor of a product is taken without multiplying by the identity: the result must still
// be bit for bit what the extended-precision product gives, negative zeros, tiny values, infinities
// and NaNs included.
TEST(ShaderConstantCollect, FirstFactorMatchesTheIdentityProductBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Each case is one matrix of sixteen floats. A plain copy of the factor would not pass: in the
    // identity product -0 + 0 gives +0, and 0 times infinity gives NaN, which spreads to elements
    // that were finite in the factor.
    const std::vector<std::vector<float>> cases = {
        {-0.0f, 1.5f, -0.0f, 3e38f, 0.0f, -0.0f, tiny, -tiny, 1e-30f, -2.0f, -0.0f, 7.0f, -0.0f, -0.0f, -0.0f,
         -0.0f},
        {1.0f, -0.0f, inf, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, -0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {1.0f, 0.0f, 0.0f, 0.0f, -0.0f, nan, 0.0f, 0.0f, 0.0f, 0.0f, -inf, 0.0f, -0.0f, 0.0f, 0.0f, 1.0f},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TMatrix4 factor;
        std::memcpy(&factor, cases[i].data(), sizeof factor);
        T3D_ShaderConstant set;
        set.DeclareMatrix(CONSTANT_VERTEX, 0, "M", AllPasses);
        set.BindMatrix("M", &factor);
        set.Collect();
        const TMatrix4 expected = MatMultiply(MatIdentity(), factor);
        // Compares bytes because a float comparison would treat -0 and +0 as equal and a NaN as
        // different from itself.
        EXPECT_EQ(std::memcmp(set.Constants[0].Value.data(), &expected, sizeof expected), 0) << "case " << i;
    }
}

// ---- Merging and uploading on the recording device ----

class DeviceConstants : public RenderFixture {
protected:
    // The template says which name each register carries and how many registers it spans: one for
    // "COLOR" and "TINT", four for the "WORLD" matrix.
    void SetUp() override {
        RenderFixture::SetUp();
        Template.SetName(CONSTANT_VERTEX, 4, 1, "COLOR");
        Template.SetName(CONSTANT_PIXEL, 2, 1, "TINT");
        Template.SetName(CONSTANT_VERTEX, 0, 4, "WORLD");
    }

    // Builds a set with a single constant that fits the template's "COLOR" entry. The tag decides
    // its rank in a merge, and value is the float that DeviceRegister later reads back.
    T3D_ShaderConstant MakeSet(int32_t tag, float value, uint32_t mask = AllPasses) {
        T3D_ShaderConstant set;
        set.Tag = tag;
        set.SetVector4(CONSTANT_VERTEX, 4, "COLOR", value, 0, 0, 1, mask);
        return set;
    }

    // One register is four floats; the first is enough here because MakeSet puts its
    // distinguishing value there.
    float DeviceRegister(uint32_t reg) {
        float data[4] = {};
        Render->Device->GetVertexShaderConstantF(reg, data, 1);
        return data[0];
    }

    T3D_ConstantTemplate Template;
};

// A clean entry takes a new value only if the tag is at least as high as its own and the value
// differs. A dirty entry has not been sent yet, so the later merge wins even with a lower tag.
TEST_F(DeviceConstants, MergeDecidesByDirtinessTagAndValue) {
    struct Case {
        const char* Label;
        int32_t FirstTag;
        bool UploadBetween; // the first merge is sent (clean entry) before the second
        int32_t SecondTag;
        float SecondValue;
        float Sent; // register 4's first float after the upload
        bool SecondCall;
    };
    const Case cases[] = {
        {"clean entry refuses a lower tag", CONSTANT_TAG_SCENE, true, CONSTANT_TAG_OBJECT, 2, 1, false},
        {"clean entry takes an equal tag", CONSTANT_TAG_PASS, true, CONSTANT_TAG_PASS, 2, 2, true},
        {"clean entry takes a higher tag", CONSTANT_TAG_OBJECT, true, CONSTANT_TAG_SCENE, 2, 2, true},
        {"clean entry, same value: nothing sent", CONSTANT_TAG_OBJECT, true, CONSTANT_TAG_SCENE, 1, 1, false},
        {"dirty entry takes the later merge", CONSTANT_TAG_SCENE, false, CONSTANT_TAG_OBJECT, 2, 2, true},
    };
    for (const Case& c : cases) {
        // The entries outlive a case, so a tag left over from the one before would decide the next
        // merge.
        Render->DeviceConstants.clear();
        Session->TakeLog();
        const T3D_ShaderConstant first = MakeSet(c.FirstTag, 1);
        const T3D_ShaderConstant second = MakeSet(c.SecondTag, c.SecondValue);
        Render->MergeConstants(Template, first, 1);
        if (c.UploadBetween) {
            Render->UploadConstants(Template);
            // Drops the call made by the first upload, so the count below covers the second upload
            // only.
            Session->TakeLog();
        }
        Render->MergeConstants(Template, second, 1);
        Render->UploadConstants(Template);
        // Without an upload in between, both merges go out in one call, hence 1. With one, a call
        // is expected only if the second merge changed the entry.
        EXPECT_EQ(Lines("SetVertexShaderConstantF").size(), c.SecondCall || !c.UploadBetween ? 1u : 0u)
            << c.Label;
        EXPECT_EQ(DeviceRegister(4), c.Sent) << c.Label;
        ASSERT_EQ(Render->DeviceConstants.size(), 1u) << c.Label;
        EXPECT_EQ(Render->DeviceConstants[0].Dirty, 0) << c.Label;
    }
}

// Each of the five constants breaks one condition for a merge. They stay separate because they
// differ in kind, register or name, so none overwrites another in the set.
TEST_F(DeviceConstants, OnlyConstantsTheTemplateNamesAreMergedAndSent) {
    T3D_ShaderConstant set;
    set.Tag = CONSTANT_TAG_PASS;
    set.SetVector4(CONSTANT_VERTEX, 4, "COLOUR", 5, 0, 0, 0, AllPasses); // other name at register 4
    set.SetVector4(CONSTANT_VERTEX, 9, "COLOR", 5, 0, 0, 0, AllPasses);  // register not named
    set.SetVector4(CONSTANT_VERTEX, -1, "COLOR", 5, 0, 0, 0, AllPasses); // not placed
    set.SetVector4(CONSTANT_PIXEL, 4, "COLOR", 5, 0, 0, 0, AllPasses);   // pixel register 4 unnamed
    set.SetVector4(CONSTANT_VERTEX, 4, "COLOR", 6, 0, 0, 0, 2);          // mask without a common bit
    Render->MergeConstants(Template, set, 1);
    EXPECT_TRUE(Render->DeviceConstants.empty());

    // An entry whose template name changed stays Dirty and is never sent.
    Render->MergeConstants(Template, MakeSet(CONSTANT_TAG_PASS, 3), 1);
    // Names the same register differently: the upload compares names again and does not rely on
    // the check made at merge time.
    T3D_ConstantTemplate other;
    other.SetName(CONSTANT_VERTEX, 4, 1, "FOG");
    Render->UploadConstants(other);
    EXPECT_TRUE(Lines("SetVertexShaderConstantF").empty());
    EXPECT_EQ(Render->DeviceConstants[0].Dirty, 1);
}

TEST_F(DeviceConstants, UploadSendsTheTemplateCountFromSourceOrValue) {
    T3D_ShaderConstant set;
    set.Tag = CONSTANT_TAG_OBJECT;
    const TMatrix4 world = MatTranslation(7, 8, 9);
    set.DeclareMatrix(CONSTANT_VERTEX, 0, "WORLD", AllPasses);
    set.BindMatrix("WORLD", &world);
    // Has to run before the merge, because the product of the bindings reaches Value only here.
    set.Collect();
    const float tint[4] = {0.5f, 0.25f, 0, 1};
    // The tint is given as an outside source instead of through a setter, which is why it behaves
    // differently in the second round below.
    set.Declare(CONSTANT_PIXEL, 2, "TINT", tint, AllPasses);
    Render->MergeConstants(Template, set, 1);
    Render->UploadConstants(Template);
    EXPECT_EQ(Lines("SetVertexShaderConstantF"), std::vector<std::string>{"SetVertexShaderConstantF 0 4"});
    EXPECT_EQ(Lines("SetPixelShaderConstantF"), std::vector<std::string>{"SetPixelShaderConstantF 2 1"});
    float row[4] = {};
    Render->Device->GetVertexShaderConstantF(0, row, 1);
    EXPECT_EQ(row[3], 7.0f); // translation in the fourth column of the first row
    Render->Device->GetPixelShaderConstantF(2, row, 1);
    EXPECT_EQ(row[1], 0.25f);

    // An unchanged value is not sent again; an outside source is, on every merge.
    Render->MergeConstants(Template, set, 1);
    Render->UploadConstants(Template);
    // The log was not emptied after the first round, so these are totals: the matrix was sent
    // once, the tint twice.
    EXPECT_EQ(Lines("SetVertexShaderConstantF").size(), 1u);
    EXPECT_EQ(Lines("SetPixelShaderConstantF").size(), 2u);
}

TEST_F(DeviceConstants, DeviceResetSendsEveryEntryAgain) {
    Render->MergeConstants(Template, MakeSet(CONSTANT_TAG_PASS, 3), 1);
    Render->UploadConstants(Template);
    // Sends nothing, since the first upload left the entry clean; the single call counted below
    // proves it.
    Render->UploadConstants(Template);
    EXPECT_EQ(Lines("SetVertexShaderConstantF").size(), 1u);
    Session->LoseDevice(2);
    EXPECT_FALSE(Render->CheckDevice());
    // The first check still finds the device lost and the second one brings it back. The reset
    // marks entries dirty again, so the upload needs no new merge to restore the registers.
    EXPECT_TRUE(Render->CheckDevice());
    EXPECT_EQ(Render->DeviceConstants[0].Dirty, 1);
    Session->TakeLog();
    Render->UploadConstants(Template);
    EXPECT_EQ(Lines("SetVertexShaderConstantF"), std::vector<std::string>{"SetVertexShaderConstantF 4 1"});
}

} // namespace
