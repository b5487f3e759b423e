#pragma once
// Assets (sounds, materials, textures, meshes, fonts) are loaded once per path and engine, and shared
// by everything in that engine (engine.assets()). Each asset kind brings its own loader, added once for
// the whole program; an engine's Assets keeps its asset folder and what it has loaded.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace cb {

// Reads a whole file (text or bytes); false when it cannot be opened or read.
bool readWholeFile(const std::string& file, std::string* contents);

// Whether `file`, with every link in it followed, is still inside `folder` (also with its links
// followed). A file not there yet counts by the part of its path that is.
bool insideFolder(const std::string& file, const std::string& folder);

class Asset {
  public:
    virtual ~Asset() = default;
    std::string path;  // as written in scene files, relative to the asset folder
};

template <class T>
struct AssetRef {
    std::string path;
    std::shared_ptr<T> ptr;

    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

class Assets {
  public:
    // Reads the asset at `path`; other assets it needs come through `assets`.
    using Loader =
        std::function<std::shared_ptr<Asset>(Assets& assets, const std::string& path, std::string* error)>;

    // The program's loaders, one per kind of asset.
    static void addLoader(std::type_index type, Loader loader);
    static bool hasLoader(std::type_index type);

    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }
    // Full file name of an asset path.
    std::string file(const std::string& path) const;

    // Loads (or returns the cached) asset; null with `error` set when it cannot, or when a link in the
    // asset folder leads the path out of it.
    std::shared_ptr<Asset> load(std::type_index type, const std::string& path, std::string* error);
    template <class T>
    std::shared_ptr<T> load(const std::string& path, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(load(typeid(T), path, error));
    }
    // Reads an asset's whole file; false with `error` naming the file when it cannot.
    bool readText(const std::string& path, std::string* text, std::string* error) const;
    // Reads the file and hands its text to `parse(text, &why)`; a refusal names the asset path.
    template <class Parse>
    auto parseFile(const std::string& path, std::string* error, Parse parse) const
        -> decltype(parse(std::string(), static_cast<std::string*>(nullptr))) {
        std::string text, why;
        if (!readText(path, &text, error)) return nullptr;
        auto asset = parse(text, &why);
        if (!asset && error) *error = path + ": " + why;
        return asset;
    }
    // Registers an asset made in code under a path, so references to that path find it.
    void put(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
    void clearCache() { cache_.clear(); }

  private:
    std::string root_;
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;
};

}  // namespace cb
