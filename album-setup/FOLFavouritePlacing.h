#pragma once
#include <QString>

class FOLDrawView;

// A favourite photo goes on the page shown in the view: into every selected photo frame,
// else as a new photo on an empty page, else into the first placeholder photo ("H.jpg",
// "V.jpg"), else as a new photo. Each frame filled is one undo step. False when nothing
// took the picture.
bool FOLPlaceFavourite(FOLDrawView& view, const QString& path);
