#pragma once
// Object templates: a recipe that builds a fresh object tree. Scene files provide them; code may too.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace cb {

class Engine;
class Object;

class Template {
  public:
    virtual ~Template() = default;
    std::string name;
    // Builds the tree in `engine`, under `parent` (or at the root), without any lifecycle calls; the
    // engine makes those once the whole copy stands. Null when it cannot (the reason goes to the log).
    virtual Object* build(Engine& engine, Object* parent) const = 0;
};

// A template made from a function, for templates built in code.
class CodeTemplate : public Template {
  public:
    using Make = std::function<Object*(Engine& engine, Object* parent)>;
    explicit CodeTemplate(Make make) : make_(std::move(make)) {}
    Object* build(Engine& engine, Object* parent) const override { return make_(engine, parent); }

  private:
    Make make_;
};

struct TemplateRef {
    std::string name;
    std::shared_ptr<const Template> tpl;
    explicit operator bool() const { return tpl != nullptr; }
    const Template* get() const { return tpl.get(); }
};

// An engine's templates by name (engine.templates()).
class Templates {
  public:
    using Finder =
        std::function<std::shared_ptr<const Template>(const std::string& name, std::string* error)>;

    void add(const std::string& name, std::shared_ptr<Template> tpl);
    // Finds a template by name: one added in code, or one the finder (the scene-file loader) provides.
    std::shared_ptr<const Template> find(const std::string& name, std::string* error = nullptr);
    void setFinder(Finder finder) { finder_ = std::move(finder); }
    void clear() { byName_.clear(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<const Template>> byName_;
    Finder finder_;
};

}  // namespace cb
