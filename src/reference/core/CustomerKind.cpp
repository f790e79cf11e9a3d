/*
 * Maps a counterparty kind to the seven captions of its windows, returned in the member order of
 * CustomerKindTexts; kinds 1, 2 and 3 each have their own wording.
 */
#include "CustomerKind.h"

CustomerKindTexts customerKindTexts(int kind)
{
    switch (kind) {
    case 1:
        return {QStringLiteral("供应商资料"), QStringLiteral("供应商名称"), QStringLiteral("供应商资料"),
                QStringLiteral("供应商资料"), QStringLiteral("供应商名称"), QStringLiteral("供应商查询"),
                QStringLiteral("供应商名称")};
    case 2:
        return {QStringLiteral("往来单位资料"), QStringLiteral("单位名称"), QStringLiteral("往来单位资料"),
                QStringLiteral("往来单位料"), QStringLiteral("单位名称"), QStringLiteral("客户查询"),
                QStringLiteral("客户名称")};
    case 3:
        return {QStringLiteral("往来单位信息"), QStringLiteral("往来单位名称"), QStringLiteral("往来单位信息"),
                QStringLiteral("往来单位信息"), QStringLiteral("单位名称"), QStringLiteral("往来单位查询"),
                QStringLiteral("往来单位名称")};
    // Any other kind, including 0 and negative values, gets the customer wording.
    default:
        return {QStringLiteral("客户信息"), QStringLiteral("客户名称"), QStringLiteral("客户信息"),
                QStringLiteral("客户信息"), QStringLiteral("客户名称"), QStringLiteral("查询"),
                QStringLiteral("客户名称")};
    }
}
