#pragma once
// One edit of the play-by-play as the mediator remembers it: what was done
// and a copy of the object's data as it was before (for an added object, as
// it was added). The copy is linked nowhere and holds no children.

#include <memory>

#include "Korvex/core/pbp/ZorLibEditableObject.h"

class IZorLibUndoableObjectAction {
public:
    enum EType { eAdd, eDelete, eEdit };

    IZorLibUndoableObjectAction(EType type, std::unique_ptr<IZorLibEditableObject> data)
        : m_type(type), m_data(std::move(data)) {}

    EType GetType() const { return m_type; }
    const IZorLibEditableObject* GetData() const { return m_data.get(); }

private:
    EType m_type;
    std::unique_ptr<IZorLibEditableObject> m_data;
};
