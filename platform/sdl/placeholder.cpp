// Placeholder until the real sources exist; delete when adding them.
