#include "platform/render/Material.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace cb {

Material::Material() {
    colors_["_Color"] = Color::white();
    colors_["_EmissionColor"] = Color::black();
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    if (texture)
        textures_[std::string(name)] = std::move(texture);
    else if (auto it = textures_.find(name); it != textures_.end())
        textures_.erase(it);
}

std::shared_ptr<Texture> Material::texture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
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

namespace {
// Texture paths in material files stay inside the asset folder, like every other asset path.
bool insideAssets(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        const std::size_t end = std::min(p.find('/', start), p.size());
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool readColor(const nlohmann::json& j, Color* out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (const auto& e : j) {
        if (!e.is_number()) return false;
    }
    *out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
            j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}
}  // namespace

std::shared_ptr<Material> Material::parse(Assets& assets, const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "shader") {
            if (!v.is_string() || (v != "Standard" && v != "Unlit"))
                return fail("/shader: expected \"Standard\" or \"Unlit\"");
            m->shader = v.get<std::string>();
        } else if (key == "transparent") {
            if (!v.is_boolean()) return fail("/transparent: expected true or false");
            m->transparent = v.get<bool>();
        } else if (key == "color") {
            Color c;
            if (!readColor(v, &c)) return fail("/color: expected [r, g, b] or [r, g, b, a]");
            m->setColor(c);
        } else if (key == "textures") {
            if (!v.is_object()) return fail("/textures: expected an object");
            for (auto t = v.begin(); t != v.end(); ++t) {
                if (!t.value().is_string()) return fail("/textures/" + t.key() + ": expected an asset path");
                if (!insideAssets(t.value().get<std::string>())) {
                    return fail("/textures/" + t.key() + ": the path must stay inside the asset folder");
                }
                std::string why;
                auto tex = assets.load<Texture>(t.value().get<std::string>(), &why);
                if (!tex) return fail("/textures/" + t.key() + ": " + why);
                m->setTexture(t.key(), tex);
            }
        } else if (key == "colors") {
            if (!v.is_object()) return fail("/colors: expected an object");
            for (auto c = v.begin(); c != v.end(); ++c) {
                Color col;
                if (!readColor(c.value(), &col))
                    return fail("/colors/" + c.key() + ": expected [r, g, b] or [r, g, b, a]");
                m->setColor(c.key(), col);
            }
        } else if (key == "floats") {
            if (!v.is_object()) return fail("/floats: expected an object");
            for (auto f = v.begin(); f != v.end(); ++f) {
                if (!f.value().is_number()) return fail("/floats/" + f.key() + ": expected a number");
                m->setFloat(f.key(), f.value().get<float>());
            }
        } else if (key == "keywords") {
            if (!v.is_array()) return fail("/keywords: expected a list of names");
            for (const auto& k : v) {
                if (!k.is_string()) return fail("/keywords: expected a list of names");
                m->enableKeyword(k.get<std::string>());
            }
        } else {
            return fail("/" + key + ": unknown key");
        }
    }
    return m;
}

std::shared_ptr<Asset> loadMaterialAsset(Assets& assets, const std::string& path, std::string* error) {
    return assets.parseFile(path, error, [&assets](const std::string& text, std::string* why) {
        return Material::parse(assets, text, why);
    });
}

}  // namespace cb
