#!/usr/bin/env bash
echo "road debian: todo"
