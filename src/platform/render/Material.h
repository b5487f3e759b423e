#pragma once
// A material: a shared look for mesh renderers, with textures and colours by property name and shader
// keywords. Drawing reads "_MainTex", "_Color", "_EmissionColor", "_EmissionMap", "_BumpMap" (a
// tangent-space normal map, green toward +v), "_Glossiness" (0 matt to 1 polished: the sun's
// highlight) and, with the keyword "_DETAIL_MULX2", "_DetailAlbedoMap". A change is seen by every
// renderer that uses the material.
//
// Shaders: "Standard" is lit, shadowed and fogged; "Unlit" shows its colour as it is, fogged;
// "Effect" is for fire, flashes, tracers and smoke: unlit, soft toward its outline, it covers what
// lies behind by its alpha and adds its colour onto it (alpha 0 is light alone, a flash or tracer;
// nearer 1 a body, a fireball or a puff of smoke), and fades, not greys, in fog; "_Hardness" 1 keeps
// it even up to its outline (a tracer). Effects and transparent materials are drawn after the opaque
// ones, back to front, and cast no shadow.
//
// File format (.mat.json or .json in the asset folder), read through the field table below:
//   {"shader": "Standard" | "Unlit" | "Effect", "transparent": false, "color": [r, g, b, a],
//    "textures": {"_MainTex": "textures/brick.png"}, "colors": {"_EmissionColor": [0, 0, 0, 1]},
//    "floats": {"_Glossiness": 0.5}, "keywords": ["_DETAIL_MULX2"]}
// "color" is the "_Color" entry of "colors".
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace cb {

class RecordRead;
template <class T>
class Type;

class Material : public Asset {
  public:
    Material();
    std::string shader = "Standard";
    bool transparent = false;

    bool isEffect() const { return shader == "Effect"; }
    bool isUnlit() const { return shader == "Unlit"; }
    // Drawn among the blended draws, after everything opaque.
    bool isBlended() const { return transparent || isEffect() || color().a < 1; }

    void setTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void setTexture(std::string_view name, const AssetRef<Texture>& texture) {
        setTexture(name, texture.ptr);
    }
    std::shared_ptr<Texture> texture(std::string_view name) const;  // null when unset
    bool hasTexture(std::string_view name) const { return texture(name) != nullptr; }

    // "_Color" starts white and "_EmissionColor" black; any other unset colour reads as clear.
    void setColor(std::string_view name, Color c);
    Color color(std::string_view name) const;
    Color color() const { return color("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }

    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;  // 0 when unset

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    // Parses the file format above; texture paths load through cb::Assets.
    static std::shared_ptr<Material> parse(Assets& assets, const std::string& json, std::string* error);
    static void describe(Type<Material>& t);
    void onRead(RecordRead& r);

  private:
    std::map<std::string, AssetRef<Texture>, std::less<>> textures_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::vector<std::string> keywords_;
};

std::shared_ptr<Asset> loadMaterialAsset(Assets& assets, const std::string& path, std::string* error);

}  // namespace cb
