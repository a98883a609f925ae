#pragma once
// One edit of the play-by-play as the mediator remembers it: what was done
// and a copy of the object's data as it was before (for an added object, as
// it was added). The copy is linked nowhere and holds no children.

#include <memory>

#include "ZorLibEditableObject.h"

class IZorLibUndoableObjectAction {
public:
    enum EType { eAdd, eDelete, eEdit };

    IZorLibUndoableObjectAction(EType type, std::unique_ptr<IZorLibEditableObject> data)
        : type_(type), data_(std::move(data)) {}

    EType GetType() const { return type_; }
    const IZorLibEditableObject* GetData() const { return data_.get(); }

private:
    EType type_;
    std::unique_ptr<IZorLibEditableObject> data_;
};
