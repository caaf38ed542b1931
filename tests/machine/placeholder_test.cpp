// Placeholder until the real tests exist; delete when adding them.
