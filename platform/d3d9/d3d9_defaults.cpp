/*
 * Writes the starting device states in two steps: each array is zeroed, then selected states are
 * set over the zeros.
 */
#include "platform/d3d9/d3d9_defaults.h"

namespace d3d9 {

void SetDefaultDeviceStates(TRenderStateArray& renderStates, TSamplerStateArray& samplerStates,
                            bool autoDepth) {
    // Must come first: states not named below, such as alpha test and blending, get their zero
    // default from it.
    renderStates.fill(0);
    // The one default that varies between devices.
    renderStates[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates[D3DRS_ZWRITEENABLE] = 1;
    renderStates[D3DRS_LASTPIXEL] = 1;
    // ONE and ZERO make the source replace the target, so enabling blending alone changes nothing.
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_CLIPPING] = 1;
    renderStates[D3DRS_LIGHTING] = 1;
    renderStates[D3DRS_POINTSIZE] = 0x3F800000; // 1.0f
    renderStates[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    renderStates[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    // Red, green, blue and alpha: 1 + 2 + 4 + 8.
    renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    renderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    renderStates[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    renderStates[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (auto& stage : samplerStates) {
        stage.fill(0);
        // Zero is no address mode, so all three axes need a value.
        stage[D3DSAMP_ADDRESSU] = stage[D3DSAMP_ADDRESSV] = stage[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        stage[D3DSAMP_MAGFILTER] = stage[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        stage[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        stage[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

} // namespace d3d9
