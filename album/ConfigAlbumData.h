#pragma once
#include <QVariantMap>

// The process-wide holder of the product catalogue as the catalogue reader leaves it:
// the product categories under "Product_Category%d" ({"mode", "Description", "image"})
// and, under the same keys, each category's configurations ("Config%d") with their
// linked page and cover entries. Values are texts (QString), colours (QColor), numbers
// (float) and nested dictionaries (QVariantMap). Setters keep a copy; getters hand out a
// copy (empty when never set). Filled once at start-up, then read-only; main thread.
class ConfigAlbumData {
public:
    static ConfigAlbumData& sharedConfigAlbumData();

    void setProductCatDictionary(const QVariantMap& dict) { m_productDict = dict; }
    QVariantMap getProductCatDictionary() const { return m_productDict; }
    void setConfigDictionary(const QVariantMap& dict) { m_configDict = dict; }
    QVariantMap getConfigDictionary() const { return m_configDict; }

private:
    QVariantMap m_productDict;
    QVariantMap m_configDict;
};
