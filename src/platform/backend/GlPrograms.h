#pragma once
// The programs the 3D view is drawn with, and the places of their uniforms:
//  - lit: every mesh and sprite. Standard materials are lit in linear light (ambient from sky and
//    ground, the sun through its shadow map, four point lights, a highlight by glossiness, a normal
//    map where given), tone mapped and brought to the screen's gamma at the end, as an 8-bit target
//    without float colour needs; then fogged. Unlit ones show their colour, fogged; effects cover and add
//    theirs, fading in fog.
//  - sky: one triangle over the screen at the far plane, behind whatever was drawn.
//  - shadow: depths from the sun, no colour.
#include "platform/backend/GlShaders.h"

namespace cb {

enum LitLoc {
    kViewProj,
    kUvRect,
    kMainTex,
    kEmissionMap,
    kDetail,
    kBumpMap,
    kShadowMap,
    kColor,
    kEmission,
    kUseDetail,
    kUseBump,
    kShading,
    kGloss,
    kEye,
    kFog,
    kExposure,
    kAmbientSky,
    kAmbientGround,
    kLightDir,
    kLightColor,
    kPointCount,
    kPointPos,
    kPointColor,
    kShadowTaps,
    kShadowMatrix,
    kShadowBias,
    kShadowParams,
    kShadowTexel,
};
// The lit program's kShading values.
enum LitShading { kShadeLit = 0, kShadeUnlit = 1, kShadeEffect = 2 };
const GlProgramSource& litProgram();

enum SkyLoc { kSkyInvViewProj, kSkyTop, kSkyHorizon, kSkyGround, kSkySunDir, kSkySunColor, kSkySun, kSkyFog };
const GlProgramSource& skyProgram();

enum ShadowLoc { kShadowViewProj };
const GlProgramSource& shadowProgram();

}  // namespace cb
