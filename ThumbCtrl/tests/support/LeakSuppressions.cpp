// fontconfig keeps its font cache until the process ends; the leak checker would report
// it after every widget test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
