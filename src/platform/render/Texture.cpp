#include "platform/render/Texture.h"

#include <stb_image.h>

#include "platform/engine/AssetUid.h"
#include "platform/engine/Log.h"

namespace cb {

Texture::Texture() : uid(newAssetUid()) {}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!decoded_ && !file_.empty()) {
        decoded_ = true;
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(file_.c_str(), &w, &h, &channels, 4);
        if (!data || w != width || h != height) {
            Log::error("texture " + path + ": cannot decode " + file_);
        } else {
            pixels_.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        }
        stbi_image_free(data);
    }
    return pixels_;
}

void Texture::setPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    width = w;
    height = h;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    decoded_ = true;
    file_.clear();
    ++version;
}

std::shared_ptr<Texture> Texture::fromPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    t->setPixels(w, h, std::move(rgba));
    return t;
}

std::shared_ptr<Texture> Texture::open(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        if (error) *error = "not a readable image: " + file;
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        if (error) *error = "image size out of range: " + file;
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->file_ = file;
    return t;
}

std::shared_ptr<Sprite> Sprite::of(std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        s->width = static_cast<float>(texture->width);
        s->height = static_cast<float>(texture->height);
    }
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Asset> loadTextureAsset(Assets& assets, const std::string& path, std::string* error) {
    return Texture::open(assets.file(path), error);
}

std::shared_ptr<Asset> loadSpriteAsset(Assets& assets, const std::string& path, std::string* error) {
    auto texture = assets.load<Texture>(path, error);
    if (!texture) return nullptr;
    return Sprite::of(texture);
}

}  // namespace cb
