#pragma once

class FOLGalleryController;

// Puts the shapes box, the colour balance, the text panel and the text-block panel into the
// gallery panel's places for them; a place that already holds a box keeps it.
void FOLInstallGalleryBoxes(FOLGalleryController& gallery);
