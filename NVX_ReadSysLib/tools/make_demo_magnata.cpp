// Writes the demo lab's "Magnata.sys" that the build places in the application folder,
// so that a fresh build runs as the bundled demo lab.
#include "MagnataWriter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

const std::map<int, std::string>& demoValues()
{
    static const std::map<int, std::string> values = {
        {0, "Folianto Demo Lab"},                          // lab name
        {1, "1001"},                                       // lab id
        {2, "https://example.org"},                        // web site
        {3, "sales@example.org"},                          // sales e-mail
        {4, "support@example.org"},                        // support e-mail
        {5, "f"}, {6, "f"}, {7, "f"}, {8, "f"}, {9, "f"}, {10, "f"},  // lab master, delivery and payment switches
        {11, "ftp.example.org"},                           // FTP address
        {12, "demo"},                                      // FTP user name
        {13, ""},                                          // FTP password
        {14, "21"},                                        // FTP port
        {15, "f"},                                         // HTTP transfer
        {16, "https://example.org/order"},                 // ordering service
        {17, "https://example.org/dtd"},                   // DTD address
        {18, "f"}, {19, "f"},                              // other transfer mode and its payment
        {20, ""}, {21, ""}, {22, ""}, {23, ""}, {24, ""}, {25, ""},  // payment settings
        {26, "https://example.org/updates/sortiva"},       // update addresses by application
        {27, "https://example.org/updates/folianto"},
        {28, "https://example.org/updates/brisko"},
        {34, "FOLDEMO-2"}, {35, "FOLDEMO-3"},              // software ids by application
        {36, "https://example.org/addbar/brisko"},         // add-bar links
        {37, "https://example.org/addbar/folianto"},
        {38, "1.0"}, {39, "1.0"},                          // ORD versions by application
        {44, "FOLDEMO-LINUX"},                             // software id of this edition
    };
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Magnata.sys to write>\n", argv[0]);
        return 2;
    }
    if (!WriteMagnataFile(argv[1], MagnataRecordsFor(demoValues()))) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
