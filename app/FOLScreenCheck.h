#pragma once

class QWidget;

// The album designer needs a main screen of at least 1024 by 768 points.
bool FOLScreenIsLargeEnough(int width, int height);

// Checks the main screen; when it is too small shows the refusal alert ("Error",
// "IDS_RESTRIC_800x600", "OK") and answers false: the program then ends.
bool FOLCheckMainScreen(QWidget* parent = nullptr);
