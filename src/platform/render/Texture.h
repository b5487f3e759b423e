#pragma once
// Images: textures for materials and sprites for the UI and sprite renderers. PNG (and the other
// formats stb_image reads) from the asset folder. Loading reads the header only; the pixels are decoded
// when something first draws them, so headless runs never pay for them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace cb {

enum class FilterMode { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture : public Asset {
  public:
    // The largest image a file may hold, read from its header before anything is decoded: a small file
    // can ask for gigabytes of pixels. Drawing may refuse less when the GPU's limit is lower.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 64ll * 1024 * 1024;

    Texture();
    int width = 0, height = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrap wrapMode = TextureWrap::Repeat;
    std::uint64_t uid;
    std::uint32_t version = 1;

    // RGBA, 8 bits each, top row first. Empty if the file could not be decoded (reported once).
    const std::vector<std::uint8_t>& pixels() const;
    // Replaces the pixels (w * h * 4 bytes) and bumps the version.
    void setPixels(int w, int h, std::vector<std::uint8_t> rgba);

    static std::shared_ptr<Texture> fromPixels(int w, int h, std::vector<std::uint8_t> rgba);
    // Reads the header of an image file; null with `error` set when it is not a readable image or is
    // larger than kMaxSide or kMaxPixels.
    static std::shared_ptr<Texture> open(const std::string& file, std::string* error);

  private:
    std::string file_;
    mutable std::vector<std::uint8_t> pixels_;
    mutable bool decoded_ = false;
};

// A picture for the UI or a sprite renderer: a texture, a rectangle of it in pixels (the whole
// texture unless stated), and how many pixels make one world unit.
class Sprite : public Asset {
  public:
    std::shared_ptr<Texture> texture;
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin top-left
    float pixelsPerUnit = 100;

    static std::shared_ptr<Sprite> of(std::shared_ptr<Texture> texture);
};

std::shared_ptr<Asset> loadTextureAsset(Assets& assets, const std::string& path, std::string* error);
std::shared_ptr<Asset> loadSpriteAsset(Assets& assets, const std::string& path, std::string* error);

}  // namespace cb
