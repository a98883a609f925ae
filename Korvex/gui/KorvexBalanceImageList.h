#pragma once
// The pass and fail marks of the Balance pages, drawn by the program: a
// green tick and a red cross.

#include <QIcon>

class CKorvexBalanceImageList {
public:
    static QIcon PassFail(bool pass);
};
