// The framework layer.
