#pragma once
#include <QStringList>

#include <functional>

class FOLController;
class QApplication;

// The album designer's run: the controller starts (screen, settings, catalogue, work
// folder, one copy per application folder), launching finishes, the album named on the
// command line opens, and the event loop runs until a quit is accepted. Answers the exit
// status: 1 when the start was refused, 0 when another copy runs in this application
// folder (it was asked to come forward) and after a clean end.
//
// onRunning, when given, is called once the event loop runs (tests drive the program
// from there).
int FOLRunFolianto(QApplication& app, const QStringList& arguments,
                   const std::function<void(FOLController&)>& onRunning = {});
