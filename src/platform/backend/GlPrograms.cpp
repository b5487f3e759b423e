/*
 * Holds the GLSL of the lit, sky and shadow programs and hands each out as a name, its vertex
 * pieces, its fragment pieces and its uniform names. The lit fragment stage comes in two pieces,
 * the lighting functions and then the main part that calls them. The renderer addresses uniforms
 * by the enums of GlPrograms.h, so each list of names has to keep its enum's order. Instances
 * bring their model matrix and tint as vertex attributes, while what a whole run shares comes in
 * as uniforms.
 */
#include "platform/backend/GlPrograms.h"

namespace cb {

namespace {

// Stage sources without a version line: GlProgram puts the context's in front (GlShaders.h).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
layout(location = 8) in vec4 aTangent;
uniform mat4 uViewProj;
uniform vec4 uUvRect;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
out vec3 vWorld;
out vec4 vTint;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m = mat3(model);
    // Normals turn by the cofactors of the model's 3x3, which stay square to the surface under uneven
    // scale; a mirroring model turns them inside out, which the sign of its determinant undoes.
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float flip = dot(m[0], cofactors[0]) < 0.0 ? -1.0 : 1.0;
    vWorld = world.xyz;
    vNormal = cofactors * aNormal * flip;
    vTangent = vec4(m * aTangent.xyz, aTangent.w * flip);
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    vTint = aTint;
    gl_Position = uViewProj * world;
}
)";

// The light falling on a surface, in linear light: ambient from the sky above and the ground below,
// the sun (its shadow map in one or two cascades side by side) and up to four point lights.
const char* kLitLighting = R"(
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform highp sampler2DShadow uShadowMap;
uniform int uShadowTaps;          // 0 no shadow, 1 one filtered look-up, 2 four of them
uniform mat4 uShadowMatrix[2];    // world to a cascade's [0, 1] cube
uniform vec4 uShadowBias[2];      // metres along the normal, depth toward the light
uniform vec4 uShadowParams;       // strength, fade start, 1 / fade length, cascade count
uniform vec2 uShadowTexel;        // one texel of the whole map

float shadowAt(vec3 world, vec3 n, float dist) {
    if (uShadowTaps == 0) return 1.0;
    float count = uShadowParams.w;
    for (int c = 0; c < 2; ++c) {
        if (float(c) >= count) break;
        vec3 p = (uShadowMatrix[c] * vec4(world + n * uShadowBias[c].x, 1.0)).xyz;
        float margin = 2.0 * uShadowTexel.y;
        if (any(lessThan(p.xy, vec2(margin))) || any(greaterThan(p.xy, vec2(1.0 - margin)))) continue;
        if (p.z >= 1.0) return 1.0;
        vec3 at = vec3((p.x + float(c)) / count, p.y, p.z - uShadowBias[c].y);
        float lit;
        if (uShadowTaps == 1) {
            lit = texture(uShadowMap, at);
        } else {
            // Four filtered look-ups a texel to each side: sixteen texels, smooth at the edge.
            vec3 dx = vec3(uShadowTexel.x, 0.0, 0.0), dy = vec3(0.0, uShadowTexel.y, 0.0);
            lit = 0.25 * (texture(uShadowMap, at - dx - dy) + texture(uShadowMap, at + dx - dy) +
                          texture(uShadowMap, at - dx + dy) + texture(uShadowMap, at + dx + dy));
        }
        // Toward the end of the shadow distance the shadows fade out rather than stop at a line.
        lit = mix(lit, 1.0, clamp((dist - uShadowParams.y) * uShadowParams.z, 0.0, 1.0));
        return mix(1.0, lit, uShadowParams.x);
    }
    return 1.0;
}

// Diffuse light in .rgb; the sun's share after shadow in .a, for the highlight.
vec4 lightAt(vec3 n, vec3 surface, vec3 world, float dist) {
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float sun = 0.0;
    // A surface turned away from the sun gets none of it, whatever its normal map says.
    if (dot(surface, -uLightDir) > 0.0) {
        sun = max(dot(n, -uLightDir), 0.0);
        if (sun > 0.0) sun *= shadowAt(world, surface, dist);
    }
    light += uLightColor * sun;
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world;
        float len = length(d);
        float fall = clamp(1.0 - len / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(len, 1e-4)), 0.0) * fall * fall;
    }
    return vec4(light, sun);
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUv;
in vec3 vWorld;
in vec4 vTint;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform sampler2D uDetail;
uniform sampler2D uBumpMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUseDetail;
uniform int uUseBump;
uniform int uShading;  // 0 lit, 1 unlit, 2 effect
uniform float uGloss;  // effects: their hardness
uniform vec3 uEye;
uniform vec4 uFog;  // colour, density per metre (0: no fog)
uniform float uExposure;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

// The filmic curve (Narkowicz's fit of ACES), then the screen's gamma.
vec3 toScreen(vec3 c) {
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return pow(c, vec3(1.0 / 2.2));
}

void main() {
    vec4 base = texture(uMainTex, vUv) * uColor * vTint;
    if (uUseDetail != 0) base.rgb *= texture(uDetail, vUv).rgb * 2.0;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 view = toEye / max(dist, 1e-4);
    float fogDepth = uFog.a * dist;
    float fog = 1.0 - exp(-fogDepth * fogDepth);
    vec3 surface = normalize(vNormal);
    if (uShading == 2) {
        // Full where it faces the eye, nothing at its outline (a ball of fire, not a ball), unless
        // it is hard (a tracer). Drawn premultiplied: it covers by its alpha, then adds its colour.
        float facing = abs(dot(surface, view));
        float k = mix(facing * facing, 1.0, uGloss) * (1.0 - fog);
        fragColor = vec4(base.rgb * k, base.a * k);
        return;
    }
    vec3 emission = uEmission * texture(uEmissionMap, vUv).rgb;
    vec3 c;
    if (uShading == 1) {
        c = base.rgb + emission;
    } else {
        vec3 n = surface;
        if (uUseBump != 0 && dot(vTangent.xyz, vTangent.xyz) > 1e-12) {
            vec3 t = normalize(vTangent.xyz - surface * dot(surface, vTangent.xyz));
            vec3 b = cross(surface, t) * vTangent.w;
            vec3 m = texture(uBumpMap, vUv).xyz * 2.0 - 1.0;
            n = normalize(t * m.x + b * m.y + surface * max(m.z, 0.05));
        }
        vec4 light = lightAt(n, surface, vWorld, dist);
        vec3 hdr = toLinear(base.rgb) * light.rgb + toLinear(emission);
        if (uGloss > 0.0 && light.a > 0.0) {
            // Normalised Blinn-Phong with a dielectric's Fresnel: the sun's highlight.
            vec3 h = normalize(view - uLightDir);
            float power = exp2(1.0 + 10.0 * uGloss);
            float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(h, view), 0.0), 5.0);
            hdr += uLightColor * light.a * fresnel * (power + 2.0) / 8.0 * pow(max(dot(n, h), 0.0), power);
        }
        c = toScreen(hdr * uExposure);
    }
    fragColor = vec4(mix(c, uFog.rgb, fog), base.a);
}
)";

// Needs no vertex buffer: vertex numbers 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), a
// triangle whose inside holds the whole screen. With z equal to w its depth is 1.0, the same as a
// cleared depth buffer, so it must be drawn with GL_LEQUAL; GL_LESS would reject it everywhere.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Below the horizon the ground colour is reached in full at d.y = -0.125, where -d.y * 8 becomes
// 1. The sun's disc begins where the cosine s passes uSun.x - uSun.y; since a cosine stays at 1 or
// below, a uSun.x of 2 draws no disc at all. Fog hides the sky fully at the horizon and under it,
// and is gone at the height uFog.a. The colours go out without the filmic curve, so they are taken
// as screen colours.
const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;    // toward the sun
uniform vec3 uSunColor;
uniform vec2 uSun;       // cosine of the disc's radius, its soft edge
uniform vec4 uFog;       // colour, height of the band it covers (0: no fog)
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.55)) : mix(uHorizon, uGround, clamp(-d.y * 8.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (0.28 * pow(s, 24.0) + 0.35 * pow(s, 400.0));
    c = mix(c, min(uSunColor * 1.4 + 0.35, vec3(1.0)), smoothstep(uSun.x - uSun.y, uSun.x, s));
    if (uFog.a > 0.0) c = mix(c, uFog.rgb, 1.0 - smoothstep(0.0, uFog.a, d.y));
    fragColor = vec4(c, 1.0);
}
)";

// The attribute locations are those of the lit program, which lets one mesh vertex array serve
// both; the normal, texture coordinates, tint and tangent are simply not read here. uViewProj is
// the view and projection of one cascade, seen from the sun, and changes between cascades.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0));
}
)";

// Nothing to compute: the depth that rasterising writes by itself is the whole result.
const char* kShadowFragment = R"(
void main() {}
)";

}  // namespace

// The source is built at the first call and lives until the program ends, so the reference may be
// kept.
const GlProgramSource& litProgram() {
    // The names follow LitLoc one for one: kFog is 14, and uFog is the name at index 14. A uniform
    // added to one list has to go to the same place in the other, or the ones after it are set
    // with each other's values. Arrays such as uPointPos are named without an index, which in GL
    // means their first element; the renderer then sets the whole array from there.
    static const GlProgramSource source{
        "lit",
        {kLitVertex},
        {kLitLighting, kLitFragment},
        {"uViewProj",     "uUvRect",     "uMainTex",      "uEmissionMap", "uDetail",     "uBumpMap",
         "uShadowMap",    "uColor",      "uEmission",     "uUseDetail",   "uUseBump",    "uShading",
         "uGloss",        "uEye",        "uFog",          "uExposure",    "uAmbientSky", "uAmbientGround",
         "uLightDir",     "uLightColor", "uPointCount",   "uPointPos",    "uPointColor", "uShadowTaps",
         "uShadowMatrix", "uShadowBias", "uShadowParams", "uShadowTexel"}};
    return source;
}

// Built once, at the first call, in the way of litProgram.
const GlProgramSource& skyProgram() {
    // The order is SkyLoc's: uSun at index 6 is kSkySun, uFog at 7 is kSkyFog.
    static const GlProgramSource source{
        "sky",
        {kSkyVertex},
        {kSkyFragment},
        {"uInvViewProj", "uTop", "uHorizon", "uGround", "uSunDir", "uSunColor", "uSun", "uFog"}};
    return source;
}

const GlProgramSource& shadowProgram() {
    // This uViewProj has the lit program's spelling but a location and a value of its own, since
    // uniforms belong to their program; it is asked for by kShadowViewProj.
    static const GlProgramSource source{"shadow", {kShadowVertex}, {kShadowFragment}, {"uViewProj"}};
    return source;
}

}  // namespace cb
