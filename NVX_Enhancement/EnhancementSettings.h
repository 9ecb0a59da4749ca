#pragma once
#include "FOLToneFile.h"

// The effect settings of one correction region; the tone settings are image_tone_type.
struct image_filter_type {
    int Softness = 0;
    int Blur = 0;    // -100 blur .. +100 sharpen
    int Opacity = 100; // 0..100
    int Feather = 0; // 0..100
};

inline bool operator==(const image_filter_type& a, const image_filter_type& b)
{
    return a.Softness == b.Softness && a.Blur == b.Blur && a.Opacity == b.Opacity && a.Feather == b.Feather;
}
