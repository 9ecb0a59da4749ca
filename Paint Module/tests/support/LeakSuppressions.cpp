// Font substitution keeps fontconfig patterns in caches that live until the process ends;
// the leak checker is told so, and nothing of ours is hidden by it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
