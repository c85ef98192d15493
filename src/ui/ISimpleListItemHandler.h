#pragma once

namespace tarvisk {

class SimpleListItem;

// The owner of a row, told when the row's button was pressed while the row is clickable.
class ISimpleListItemHandler {
public:
    virtual ~ISimpleListItemHandler() = default;
    virtual void OnItemClicked(SimpleListItem& item) = 0;
};

}  // namespace tarvisk
