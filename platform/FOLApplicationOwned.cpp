#include "FOLApplicationOwned.h"

#include <QCoreApplication>

#include <vector>

namespace {

std::vector<QPointer<QObject>>& owned()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

// The last made goes first: a window made later may lean on one made before it.
void deleteOwned()
{
    std::vector<QPointer<QObject>> objects;
    objects.swap(owned());
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete it->data();
}

} // namespace

void FOLDeleteWithApplication(QObject* object)
{
    if (!object)
        return;
    // The application runs its post routines once, as it ends: the first object of each
    // application asks again.
    if (owned().empty())
        qAddPostRoutine(deleteOwned);
    owned().emplace_back(object);
}
