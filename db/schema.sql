-- placeholder until the full schema lands
SELECT 1;
