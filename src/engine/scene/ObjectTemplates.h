#pragma once

#include <functional>
#include <map>
#include <string>

namespace tarvisk::engine {

class Node;
class Scene;

// Factories of ready-made objects, registered by name ("PathObject", "TractorGfx" ...). A factory
// builds its object under the given parent and returns its top node.
class ObjectTemplates {
public:
    using Factory = std::function<Node&(Scene&, Node& parent)>;

    void Register(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }
    bool Has(const std::string& name) const { return factories_.count(name) != 0; }
    const Factory* Get(const std::string& name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace tarvisk::engine
