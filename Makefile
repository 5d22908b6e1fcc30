# Convenience targets; scripts/run does the work.
.PHONY: demo test tsan install windows windows-test clean
demo test tsan install windows windows-test:
	@scripts/run $@
clean:
	rm -rf build
