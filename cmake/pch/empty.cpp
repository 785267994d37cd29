// Compiled only so its target builds the shared precompiled header.
