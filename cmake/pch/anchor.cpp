// Nothing of its own: the target that builds a precompiled header for the others to reuse.
