# Convenience targets; scripts/run does the work.
.PHONY: demo test tsan install clean
demo test tsan install:
	@scripts/run $@
clean:
	rm -rf build
