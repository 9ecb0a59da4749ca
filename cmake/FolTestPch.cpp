// Only the precompiled header the test programs share is made from this program.
int main() { return 0; }
