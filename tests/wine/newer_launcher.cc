// A stand-in for a launcher the self-update made newer than any installer's:
// it does nothing, but its version resource says 9.0.
int main() { return 0; }
