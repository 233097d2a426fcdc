// Filled in by the issue that builds the Qt side of the platform layer.
