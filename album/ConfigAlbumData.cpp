/*
 * One holder is built on the first call and shared by all later ones.
 */
#include "ConfigAlbumData.h"

ConfigAlbumData& ConfigAlbumData::sharedConfigAlbumData()
{
    static ConfigAlbumData instance;
    return instance;
}
