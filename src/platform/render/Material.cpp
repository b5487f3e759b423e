/*
 * Keeps a material's look in three maps keyed by property name and a list of keywords. Setters
 * write these and getters look names up, giving a neutral value for one that is absent.
 * loadMaterialAsset() passes a file's text to parse(), which reads it through the fields listed in
 * describe(); onRead() checks the shader name and tidies the keywords.
 */
#include "platform/render/Material.h"

#include <algorithm>

#include "platform/engine/AssetFile.h"

namespace cb {

Material::Material() {
    // Without this entry color() would read as clear, and isBlended() would put a fresh material
    // among the blended draws.
    colors_["_Color"] = Color::white();
    colors_["_EmissionColor"] = Color::black();
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    // Null unsets the name instead of storing an empty reference.
    if (texture)
        textures_[std::string(name)] = {texture->path, texture};
    else if (auto it = textures_.find(name); it != textures_.end())
        textures_.erase(it);
}

std::shared_ptr<Texture> Material::texture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.ptr;
}

void Material::setColor(std::string_view name, Color c) {
    colors_[std::string(name)] = c;
}

Color Material::color(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::setFloat(std::string_view name, float v) {
    floats_[std::string(name)] = v;
}

float Material::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::enableKeyword(std::string_view keyword) {
    if (!isKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// The "color" accessor returns a reference into colors_ and creates the entry when it is missing,
// so it shares one value with "_Color" in "colors".
void Material::describe(Type<Material>& t) {
    t.field("shader", &Material::shader)
        .field("transparent", &Material::transparent)
        .field(
            "color", +[](Material& m) -> Color& { return m.colors_["_Color"]; })
        .field("textures", &Material::textures_)
        .field("colors", &Material::colors_)
        .field("floats", &Material::floats_)
        .field("keywords", &Material::keywords_);
}

void Material::onRead(RecordRead& r) {
    if (shader != "Standard" && shader != "Unlit" && shader != "Effect")
        r.fail("shader", "expected \"Standard\", \"Unlit\" or \"Effect\"");
    // A keyword named twice is on once, as enableKeyword() keeps it.
    std::vector<std::string> named = std::move(keywords_);
    // A moved-from vector has no promised content and enableKeyword() searches this one, so it is
    // emptied first. ["A", "B", "A"] ends as ["A", "B"].
    keywords_.clear();
    for (const std::string& k : named) enableKeyword(k);
}

std::shared_ptr<Material> Material::parse(Assets& assets, const std::string& text, std::string* error) {
    return readAssetFile<Material>(text, error, &assets);
}

std::shared_ptr<Asset> loadMaterialAsset(Assets& assets, const std::string& path, std::string* error) {
    return assets.parseFile(path, error, [&assets](const std::string& text, std::string* why) {
        return Material::parse(assets, text, why);
    });
}

}  // namespace cb
