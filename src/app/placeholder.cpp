// Application wiring.
