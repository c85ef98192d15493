#pragma once

namespace tarvisk {

class SimpleList;
class SimpleListItem;

// Told when a row of a list was clicked (or selected by code), after the selection changed.
class ISimpleListHandler {
public:
    virtual ~ISimpleListHandler() = default;
    virtual void OnItemClicked(SimpleList& list, SimpleListItem& item) = 0;
};

}  // namespace tarvisk
